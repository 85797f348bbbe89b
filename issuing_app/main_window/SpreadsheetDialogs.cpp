#include "SpreadsheetDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

namespace {

const QString kWorkbookFilter = QStringLiteral("엑셀파일(*.xlsx) (*.xlsx *.xls)");
const QString kCsvFilter = QStringLiteral("CSV파일(*.csv) (*.csv)");

// Room for a result file's name, its size, type and date side by side.
constexpr QSize kDialogSize(780, 460);

// The detail view shows every name, size, type and date whole, whatever the
// system's date format; a column follows its contents as a folder loads.
void fitDetailColumns(QFileDialog& dialog) {
    dialog.resize(kDialogSize);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// The completer of the file name offers names only while its dialog is
// shown. It lists a typed folder in the background and pops up once the
// listing is there, which after an Enter that closed the dialog would be over
// the main window, and stay there until the next click.
class CompleterWhileShown final : public QObject {
public:
    CompleterWhileShown(QFileDialog& dialog, QLineEdit& nameEdit)
        : QObject(&dialog), mNameEdit(nameEdit), mCompleter(nameEdit.completer()) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (mCompleter && event->type() == QEvent::Show)
            mCompleter->setWidget(&mNameEdit);
        else if (mCompleter && event->type() == QEvent::Hide)
            mCompleter->setWidget(nullptr); // also hides its popup
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit& mNameEdit;
    QCompleter* mCompleter;
};

QFileDialog* DialogOf(QWidget* owner, const QString& name, QFileDialog::AcceptMode mode,
                      const QStringList& filters) {
    if (auto* existing = owner->findChild<QFileDialog*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto* dialog = new QFileDialog(owner);
    dialog->setObjectName(name);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The patterns stay out of the shown filter names, as "엑셀파일(*.xlsx)".
    dialog->setOptions(
        QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
        (mode == QFileDialog::AcceptOpen ? QFileDialog::ReadOnly : QFileDialog::DontConfirmOverwrite));
    dialog->setNameFilters(filters);
    fitDetailColumns(*dialog);
    if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        new CompleterWhileShown(*dialog, *nameEdit);
    return dialog;
}

// A name typed into an earlier use, perhaps of a file the dialog could not
// open, is not offered again: the dialog reopens in its folder with the name
// empty. A typed path also selects its file in the dialog's list, which would
// write the name back, so the selection goes too.
void forgetTypedName(QFileDialog& dialog) {
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clear();
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
}

} // namespace

std::optional<SpreadsheetChoice> ChooseSpreadsheetToOpen(QWidget* owner) {
    QFileDialog* dialog =
        DialogOf(owner, QStringLiteral("OpenDialog"), QFileDialog::AcceptOpen, {kWorkbookFilter, kCsvFilter});
    forgetTypedName(*dialog);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // The filter is named with or without its patterns, as the dialog shows it.
    const SpreadsheetKind kind = dialog->selectedNameFilter().startsWith(QLatin1String("CSV"))
                                     ? SpreadsheetKind::Csv
                                     : SpreadsheetKind::Workbook;
    const QString path = dialog->selectedFiles().first();
    // The next choice starts in the folder of this file, also when its path
    // was typed while the dialog showed another folder.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    return SpreadsheetChoice{path, kind};
}

QFileDialog* SaveDialogOf(QWidget* owner) {
    return DialogOf(owner, QStringLiteral("SaveDialog"), QFileDialog::AcceptSave, {kWorkbookFilter});
}
