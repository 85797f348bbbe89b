#pragma once
// Drives a modal window from a test: runs an action that opens one, and once
// it is up hands it to the test and closes it.
#include "AppDialogs.h"
#include "PrinterTestSupport.h"
#include "QStringPrinter.h"
#include "Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// A modal window already open (openBefore) is not the one the action opens.
inline void WithModal(const std::function<void()>& action, const std::function<void(QWidget*)>& inModal,
                      const QWidget* openBefore = nullptr) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == openBefore || seen)
            return;
        seen = true;
        inModal(modal);
        modal->close();
    });
    timer.start();
    action();
    EXPECT_TRUE(seen) << "no modal window appeared";
}

// Answers the file dialog that action opens with the filter and file; an empty
// path cancels it.
inline void AnswerFileDialog(const std::function<void()>& action, const QString& filter, const QString& path,
                             const std::function<void(QFileDialog*)>& look = {}) {
    WithModal(action, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << "the modal window is no file dialog";
        if (look)
            look(dialog);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        // A reused dialog may still have the file of its last use selected in
        // its list, and a selected file wins over a typed name: selectFile
        // clears that. The name is then typed as the operator types it, since
        // selectFile leaves the name field alone once the field has focus.
        dialog->selectFile(path);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText(path);
        ASSERT_EQ(dialog->selectedFiles(), QStringList(path)) << "the dialog would hand over another file";
        // The dialog names its filter as shown, without the patterns.
        if (!filter.isEmpty()) {
            ASSERT_TRUE(filter.startsWith(dialog->selectedNameFilter()))
                << dialog->selectedNameFilter().toStdString();
        }
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Message boxes shown on the screen for the length of a scope, instead of
// written to the file that RFID_MSGBOX_LOG names: an empty name logs nothing.
class RealMessageBoxes : ScopedEnv {
public:
    RealMessageBoxes() : ScopedEnv(rfid::ui::kMessageLogVariable, QString()) {}
};

// A message box as the operator saw it.
struct ShownBox {
    QImage shot;          // the box itself
    QString title;
    QStringList buttons;  // their texts
    QStringList cut;      // texts that do not fit (rfid::testing::cutTexts)
    QImage extra;         // what look took, if anything
};

// Opens a box through open, takes its picture and texts (and whatever look
// returns, while the box is up), and answers it. openBefore: a modal window
// already open, which the box comes up over.
inline ShownBox ShowMessageBox(const std::function<void()>& open,
                               const std::function<QImage(QMessageBox*)>& look = {},
                               const QWidget* openBefore = nullptr) {
    ShownBox box;
    WithModal(open, [&](QWidget* modal) {
        auto* shown = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(shown, nullptr) << "the modal window is no message box";
        if (look)
            box.extra = look(shown);
        box.shot = shown->grab().toImage();
        box.title = shown->windowTitle();
        for (QAbstractButton* b : shown->findChild<QDialogButtonBox*>()->buttons())
            box.buttons << b->text();
        box.cut = rfid::testing::cutTexts(*shown);
    }, openBefore);
    return box;
}
