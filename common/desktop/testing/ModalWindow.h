#pragma once
// Drives a modal window from a test: runs an action that opens one, and once
// it is up hands it to the test and closes it.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

inline void WithModal(const std::function<void()>& action, const std::function<void(QWidget*)>& inModal) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen)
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
        // Typed as the operator types it: selectFile does not always take a
        // path once the dialog has been used.
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}
