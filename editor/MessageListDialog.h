// A message too long for a message box (hundreds of maps with problems): its
// first line on top, the lines after it in a scrolling list, and the last
// paragraph (the question) under the list, in a dialog that fits the screen.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <string>

class QListWidget;

// Messages of more lines than this go to the list dialog.
constexpr int LongMessageLines = 12;

bool IsLongMessage(const std::string& text);

class TMessageListDialog : public QDialog {
public:
    // text is UTF-8 with CR LF or LF line ends.
    TMessageListDialog(QWidget* parent, const QString& title, const std::string& text,
                       QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton);
    QListWidget* List = nullptr;
    // The button that closed the dialog (NoButton when closed otherwise).
    QDialogButtonBox::StandardButton Answer = QDialogButtonBox::NoButton;
};
