#include "PropsForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "PackModel.h"

TPropsForm::TPropsForm(QWidget* parent) : QDialog(parent) {
    setFixedSize(281, 166);
    auto* nameLabel = new QLabel("Name", this);
    nameLabel->setGeometry(16, 12, 120, 16);
    NameEdit = new QLineEdit(this);
    NameEdit->setGeometry(16, 30, 249, 24);
    auto* authorLabel = new QLabel("Author", this);
    authorLabel->setGeometry(16, 62, 120, 16);
    AuthorEdit = new QLineEdit(this);
    AuthorEdit->setGeometry(16, 80, 249, 24);
    // A saved line holds at most this much of a name or an author.
    NameEdit->setMaxLength(static_cast<int>(MaxTextLength));
    AuthorEdit->setMaxLength(static_cast<int>(MaxTextLength));
    nameLabel->setBuddy(NameEdit);
    authorLabel->setBuddy(AuthorEdit);

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(110, 124, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(190, 124, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
