/*
 * Shows a message as a dialog with a list. The first line is the heading, the following lines fill
 * the list, and the paragraph after the last blank line becomes a question under it. The clicked
 * button is stored in Answer and, by its role, accepts or rejects the dialog. IsLongMessage
 * decides by line count whether the text needs this dialog.
 */
#include "MessageListDialog.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QStringList MessageLines(const std::string& text) {
    QStringList lines = QString::fromStdString(text).replace("\r\n", "\n").split('\n');
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    return lines;
}
}  // namespace

bool IsLongMessage(const std::string& text) { return MessageLines(text).size() > LongMessageLines; }

TMessageListDialog::TMessageListDialog(QWidget* parent, const QString& title, const std::string& text,
                                       QDialogButtonBox::StandardButtons buttons,
                                       QDialogButtonBox::StandardButton defaultButton)
    : QDialog(parent) {
    setWindowTitle(title);
    QStringList lines = MessageLines(text);
    // The last paragraph (after the last blank line) is the question under the list.
    QStringList tail;
    // QString() compares equal to an empty line, but a line of spaces is not blank here.
    const qsizetype blank = lines.lastIndexOf(QString());
    // A blank first line splits nothing. For example, "Head", "a", "b", "", "Continue?" gives the
    // question "Continue?" and the list "a", "b".
    if (blank > 0) {
        tail = lines.mid(blank + 1);
        lines = lines.mid(0, blank);
    }
    const QString head = lines.isEmpty() ? QString() : lines.takeFirst();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QLabel(head, this);
    top->setWordWrap(true);
    layout->addWidget(top);
    List = new QListWidget(this);
    List->addItems(lines);
    List->scrollToTop();
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(List, 1);
    if (!tail.isEmpty()) {
        auto* question = new QLabel(tail.join('\n'), this);
        question->setWordWrap(true);
        layout->addWidget(question);
    }
    auto* box = new QDialogButtonBox(buttons, this);
    if (QAbstractButton* b = box->button(defaultButton)) {
        if (auto* push = qobject_cast<QPushButton*>(b)) push->setDefault(true);
        b->setFocus();
    }
    connect(box, &QDialogButtonBox::clicked, this, [this, box](QAbstractButton* b) {
        Answer = box->standardButton(b);
        const auto role = box->buttonRole(b);
        // Accept and Yes roles accept; every other role rejects, and Answer tells which button it
        // was.
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) accept();
        else reject();
    });
    layout->addWidget(box);

    // As wide as the lines need, never higher than two thirds of the screen.
    const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The list's widest line plus 60, at least 420, and at most three quarters of the screen
    // width.
    const int width = std::min(std::max(List->sizeHintForColumn(0) + 60, 420), screen.width() * 3 / 4);
    const int rows = std::min<int>(static_cast<int>(lines.size()), 16);
    // The list is tall enough for between 4 and 16 rows.
    List->setMinimumHeight(std::max(rows, 4) * List->sizeHintForRow(0) + 2 * List->frameWidth());
    // The height is capped at two thirds of the screen height.
    resize(width, std::min(sizeHint().height(), screen.height() * 2 / 3));
    setMaximumHeight(screen.height());
}
