// The properties dialog of a map (name, author, hint) or of the pack (name,
// author). Packs hold 8-bit text that the game's fonts print: OK refuses a
// text with characters outside Latin-1 and names them, instead of letting
// them turn into question marks.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class TPropsForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropsForm(QWidget* parent = nullptr, bool withHint = false);
    QLineEdit* NameEdit;
    QLineEdit* AuthorEdit;
    QLineEdit* HintEdit = nullptr;  // only for a map
    QLabel* Problem;                // why OK was refused

    void accept() override;
};

// The characters of text that a pack cannot hold (outside printable Latin-1),
// each once, in their order; empty when the text fits.
QString UnstorableCharacters(const QString& text);
