/*
 * Builds the properties form, with a hint row only when one is asked for, and makes OK check every
 * line edit for characters a pack cannot store. A refused OK shows those characters in the red
 * label and keeps the dialog open; otherwise the dialog closes as usual. The caller reads the
 * texts from the public edits afterwards.
 */
#include "PropsForm.h"

#include <QFormLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "MapNotes.h"
#include "PackModel.h"

// Works on UTF-16 units, keeping 32 to 126 and 160 to 255. Control characters and 127 to 159 are
// reported. A character outside the 16-bit range is reported as its two surrogate halves.
// Duplicates are dropped, so "a€b€" gives "€".
QString UnstorableCharacters(const QString& text) {
    QString bad;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool printable = (u >= 32 && u < 127) || (u >= 160 && u <= 255);
        if (!printable && !bad.contains(c)) bad += c;
    }
    return bad;
}

TPropsForm::TPropsForm(QWidget* parent, bool withHint) : QDialog(parent) {
    setMinimumWidth(360);
    auto* form = new QFormLayout;
    NameEdit = new QLineEdit(this);
    AuthorEdit = new QLineEdit(this);
    // A saved line holds at most this much of a name or an author.
    NameEdit->setMaxLength(static_cast<int>(MaxTextLength));
    AuthorEdit->setMaxLength(static_cast<int>(MaxTextLength));
    form->addRow("&Name", NameEdit);
    form->addRow("&Author", AuthorEdit);
    if (withHint) {
        HintEdit = new QLineEdit(this);
        HintEdit->setMaxLength(static_cast<int>(MaxHintLength));
        HintEdit->setPlaceholderText("A line the game can show as a hint (optional)");
        form->addRow("&Hint", HintEdit);
    }
    Problem = new QLabel(this);
    Problem->setWordWrap(true);
    Problem->setStyleSheet("color: #b00000;");
    // The label stays hidden until a refused OK fills it in.
    Problem->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Connected to the override so that OK goes through the character check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TPropsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Problem);
    layout->addWidget(buttons);
}

void TPropsForm::accept() {
    QString bad;
    // HintEdit is null in the pack form and is skipped. The characters of all the edits are
    // merged, each shown once.
    for (QLineEdit* edit : {NameEdit, AuthorEdit, HintEdit})
        if (edit)
            for (const QChar c : UnstorableCharacters(edit->text()))
                if (!bad.contains(c)) bad += c;
    if (!bad.isEmpty()) {
        QStringList shown;
        for (const QChar c : bad) shown << QString("\u201C%1\u201D").arg(c);
        Problem->setText("A map pack cannot hold " + shown.join(", ") +
                         ": use letters of Western European languages (Latin-1) only.");
        Problem->show();
        // Returning without calling QDialog::accept leaves the dialog open so the texts can be
        // corrected.
        return;
    }
    QDialog::accept();
}
