/*
 * Gives the default, modal TEditorDialogs on Qt widgets. Each message first goes to LongMessage,
 * which shows a scrolling TMessageListDialog when IsLongMessage accepts the text. Otherwise
 * LongMessage returns nothing, and the caller falls back to a QMessageBox with line ends made
 * plain by Shown. The file dialogs share RunFileDialog with the pack filter and StartFolder. The
 * properties dialog converts pack texts to and from Latin-1.
 */
#include "EditorDialogs.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "MessageListDialog.h"
#include "PropsForm.h"

namespace {
// A Qt name filter of two entries separated by ";;". The first is preselected, so the dialog
// starts on map packs.
const char* const Filter = "Pebblewick Map Packs (*.pw);;Any file (*)";

// Messages are UTF-8 (they may name files) and keep Windows line ends; a
// message box wants plain line feeds.
QString Shown(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

// Returns the first selected file, or nothing when cancelled. An empty folder leaves the dialog at
// its own start directory.
std::optional<std::string> RunFileDialog(QWidget* parent, bool save, const QString& caption, const std::string& folder) {
    QFileDialog dialog(parent, caption);
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    dialog.setNameFilter(Filter);
    // In the Save dialog, a name typed without a suffix gets .pw appended.
    dialog.setDefaultSuffix("pw");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The editor asks about overwriting itself, with its own text.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();  // UTF-8, the file name encoding here
}

// A long message (a line per map) goes to a list that scrolls; its answer in
// the terms of a message box.
std::optional<QMessageBox::StandardButton> LongMessage(QWidget* parent, const QString& title, const std::string& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton) {
    if (!IsLongMessage(text)) return std::nullopt;
    // The button flags and the default button are passed through by value, as QDialogButtonBox and
    // QMessageBox use the same standard button values.
    TMessageListDialog dialog(parent, title, text, QDialogButtonBox::StandardButtons(buttons.toInt()),
                              static_cast<QDialogButtonBox::StandardButton>(defaultButton));
    dialog.exec();
    // Any value returned here, even for an Ok-only message, tells the caller the message was
    // already shown and no box follows.
    return static_cast<QMessageBox::StandardButton>(dialog.Answer);
}
}  // namespace

void TEditorDialogs::Error(QWidget* parent, const std::string& text) {
    // An empty optional means a short text, so the ordinary critical box is shown instead.
    if (!LongMessage(parent, "Error", text, QMessageBox::Ok, QMessageBox::Ok))
        QMessageBox::critical(parent, "Error", Shown(text));
}

void TEditorDialogs::Information(QWidget* parent, const std::string& text) {
    if (!LongMessage(parent, "Information", text, QMessageBox::Ok, QMessageBox::Ok))
        QMessageBox::information(parent, "Information", Shown(text));
}

bool TEditorDialogs::AskYesNo(QWidget* parent, const std::string& text) {
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    const auto answer = LongMessage(parent, "Warning", text, buttons, QMessageBox::No);
    // Both paths are compared with Yes, so any other answer gives false.
    return (answer ? *answer : QMessageBox::warning(parent, "Warning", Shown(text), buttons, QMessageBox::No)) ==
           QMessageBox::Yes;
}

bool TEditorDialogs::AskOkCancel(QWidget* parent, const std::string& text) {
    const auto buttons = QMessageBox::Ok | QMessageBox::Cancel;
    const auto answer = LongMessage(parent, "Warning", text, buttons, QMessageBox::Cancel);
    return (answer ? *answer : QMessageBox::warning(parent, "Warning", Shown(text), buttons, QMessageBox::Cancel)) ==
           QMessageBox::Ok;
}

TEditorDialogs::TSaveAnswer TEditorDialogs::AskSaveChanges(QWidget* parent, const std::string& text) {
    const auto answer = QMessageBox::question(parent, "Unsaved changes", Shown(text),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    // Any answer other than Save or Discard, closing the box included, counts as Cancel.
    if (answer == QMessageBox::Save) return TSaveAnswer::Save;
    if (answer == QMessageBox::Discard) return TSaveAnswer::Discard;
    return TSaveAnswer::Cancel;
}

std::optional<std::string> TEditorDialogs::SaveFileName(QWidget* parent) {
    return RunFileDialog(parent, true, "Save map pack", StartFolder);
}

std::optional<std::string> TEditorDialogs::OpenFileName(QWidget* parent) {
    return RunFileDialog(parent, false, "Open map pack", StartFolder);
}

std::optional<std::string> TEditorDialogs::ExportFileName(QWidget* parent) {
    return RunFileDialog(parent, true, "Export locked copy", StartFolder);
}

bool TEditorDialogs::OfferRecovery(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, "Error", Shown(text), QMessageBox::Close, parent);
    // The custom button has no standard button value, so the choice is read from clickedButton
    // rather than from the result of exec.
    QPushButton* recover = box.addButton("&Recover maps...", QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Close);
    box.exec();
    return box.clickedButton() == recover;
}

bool TEditorDialogs::EditProperties(QWidget* parent, const std::string& caption, std::string& name,
                                    std::string& author, std::string* hint) {
    // A null hint gives a form without the hint field, and HintEdit is then never touched.
    TPropsForm form(parent, hint != nullptr);
    form.setWindowTitle(FromLatin1(caption));
    form.NameEdit->setText(FromLatin1(name));
    form.AuthorEdit->setText(FromLatin1(author));
    if (hint) form.HintEdit->setText(FromLatin1(*hint));
    // The form refuses characters outside Latin-1, so nothing is lost here.
    if (form.exec() != QDialog::Accepted) return false;
    // The outputs are written only on acceptance, so a cancel leaves name, author and hint as they
    // were.
    name = form.NameEdit->text().toLatin1().toStdString();
    author = form.AuthorEdit->text().toLatin1().toStdString();
    if (hint) *hint = form.HintEdit->text().toLatin1().toStdString();
    return true;
}
