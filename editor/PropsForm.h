// The properties dialog of a map or of the pack: "Name" and "Author".
#pragma once

#include <QDialog>

class QLineEdit;

class TPropsForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropsForm(QWidget* parent = nullptr);
    QLineEdit* NameEdit;
    QLineEdit* AuthorEdit;
};
