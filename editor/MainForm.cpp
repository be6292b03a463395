#include "MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "Logger.h"
#include "PackMessages.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "Parameters.h"
#include "Stream.h"
#include "Toolbox.h"

const char* const GameProgramName = "Pebblewick";
const char* const RepackProgramName = "Boxpress";
const char* const TestPackName = "$Temp$.pw";

namespace {
const char* const CaptionPrefix = "Pebblewick Map Editor - ";
const char* const MsgCantRemoveLast = "Can't remove last map!";
const char* const MsgTooManyMaps = "A map pack holds at most 999 maps!";
const char* const MsgUnsaved = "The map pack has unsaved changes.\r\nDo you want to save them first?";
const char* const MsgLockQuestion =
    "By locking the level pack, you will be unable to load it into the editor.\r\n"
    "You should do it only before making the level pack public\r\n"
    "Creating a backup copy is highly recommended!\r\nContinue?";
const char* const MsgLocked = "Level pack saved and locked successfully!";

QString Latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// A map list item as the list box shows it: the byte 1 between name and author
// becomes a middle dot.
QString ShownItem(const std::string& item) { return Latin1(item).replace(QChar(1), QChar(0x00B7)); }

QPixmap ArtPicture(const QString& name, QColor fallback) {
    QPixmap p(":/art/" + name + ".png");
    if (p.isNull()) {
        p = QPixmap(32, 32);
        p.fill(fallback);
    }
    return p;
}
}  // namespace

// The block pictures and tool icons are built into the program from the game's art
// (the resource's initialiser must be declared outside any namespace).
static void InitArt() { Q_INIT_RESOURCE(editor_art); }

// ----------------------------------------------------------------- drawing area

TMapView::TMapView(TMainForm* form, QWidget* parent) : QWidget(parent), Form(form) {
    setFixedSize(MapColumns * 32, MapRows * 32);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const TMapCells& cells = Form->Document().Current();
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y) {
            const int block = std::min<int>(cells.Get(x, y), BlockCount - 1);
            p.drawPixmap(x * 32, y * 32, Form->BlockPicture(block));
        }
    // While a rectangle is dragged, the cells it would set carry white marks.
    for (const TCell& c : Form->ToolMarks()) p.fillRect(c.X * 32 + 8, c.Y * 32 + 8, 15, 15, Qt::white);
}

void TMapView::mousePressEvent(QMouseEvent* e) {
    Form->PaintBoxMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void TMapView::mouseMoveEvent(QMouseEvent* e) {
    Form->PaintBoxMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TMapView::mouseReleaseEvent(QMouseEvent*) { Form->PaintBoxMouseUp(); }

// ------------------------------------------------------------------ main window

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), Tool(MakeDrawTool(0)), Dialogs(std::make_unique<TEditorDialogs>()) {
    Folder = ExecutableFolder();
    LoadPictures();

    auto* client = new QWidget(this);
    // 897 x 421 plus room for the lowest buttons, which reach down to y = 425.
    client->setFixedSize(897, 428);
    QFont font("Tahoma");
    font.setPointSize(8);
    client->setFont(font);
    setCentralWidget(client);
    BuildToolBar(client);
    BuildControls(client);
    BuildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Refresh();
}

TMainForm::~TMainForm() = default;

void TMainForm::SetEditorFolder(const std::string& folder) {
    Folder = folder;
    if (!Folder.empty() && Folder.back() != '/') Folder += '/';
}

void TMainForm::LoadPictures() {
    InitArt();
    const QColor fallback[BlockCount] = {Qt::black,  Qt::red,       QColor(200, 120, 40), Qt::gray,
                                         Qt::cyan,   Qt::yellow,    Qt::green,            QColor(170, 120, 60),
                                         Qt::magenta, Qt::lightGray, Qt::blue,            Qt::darkCyan,
                                         QColor(180, 60, 40)};
    for (int i = 0; i < BlockCount; ++i)
        Pictures[static_cast<size_t>(i)] = ArtPicture("block" + QString::number(i), fallback[i]);
}

void TMainForm::BuildToolBar(QWidget* client) {
    ToolBar = new QToolBar(client);
    ToolBar->setGeometry(0, 0, 897, 41);
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setMovable(false);
    ToolBar->setContentsMargins(0, 0, 0, 0);
    ToolBar->setStyleSheet("QToolBar { spacing: 0px; padding: 0px; border: 0px; }");
    auto fit = [this](QAction* a) {
        if (QWidget* w = ToolBar->widgetForAction(a)) w->setFixedSize(39, 38);
    };

    auto* blocks = new QActionGroup(this);
    for (int pos = 0; pos < BlockCount; ++pos) {
        const int block = ToolBarBlockOrder[pos];
        QAction* a = ToolBar->addAction(QIcon(Pictures[static_cast<size_t>(block)]), BlockHint(block));
        a->setToolTip(BlockHint(block));
        a->setCheckable(true);
        a->setChecked(block == 0);
        blocks->addAction(a);
        connect(a, &QAction::triggered, this, [this, block] { ToolButtonMouseDown(block); });
        BlockActions[static_cast<size_t>(block)] = a;
        fit(a);
    }
    ToolBar->addSeparator();

    const char* const modeIcons[4] = {"icon_pencil", "icon_fill", "icon_rect", "icon_filledrect"};
    const char* const modeHints[4] = {
        "Pencil mode. Draws one block a time. You can drag mouse to draw lines.",
        "Fill mode. Click anywhere to fill with selected block.",
        "Rectangle. Click and drag the mouse to draw a rectangle of the current block.",
        "Filled rectangle. Click and drag the mouse to draw a filled rectangle."};
    auto* modes = new QActionGroup(this);
    for (int m = 0; m < 4; ++m) {
        QAction* a = ToolBar->addAction(QIcon(ArtPicture(modeIcons[m], Qt::darkGray)), modeHints[m]);
        a->setToolTip(modeHints[m]);
        a->setCheckable(true);
        a->setChecked(m == 0);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { SetDrawMode(m); });
        ModeActions[static_cast<size_t>(m)] = a;
        fit(a);
    }
    ToolBar->addSeparator();

    auto tool = [&](const char* icon, const char* hint, void (TMainForm::*handler)(), QKeySequence key = {}) {
        QAction* a = ToolBar->addAction(QIcon(ArtPicture(icon, Qt::darkGray)), hint);
        a->setToolTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, handler);
        fit(a);
        return a;
    };
    tool("icon_undo", "Undo last modification. Selecting another map clears undo buffer!", &TMainForm::UndoClick,
         QKeySequence::Undo);
    ToolBar->addSeparator();
    tool("icon_save", "Save map pack in unlocked format.", &TMainForm::SaveClick);
    tool("icon_open", "Open an unlocked map pack.", &TMainForm::OpenClick);
    tool("icon_test", "Test map in the game", &TMainForm::TestClick);
    ToolBar->addSeparator();
    tool("icon_lock", "Save map pack in locked format. This format can be loaded only into the game!",
         &TMainForm::LockClick);
}

void TMainForm::BuildControls(QWidget* client) {
    View = new TMapView(this, client);
    View->move(8, 42);

    auto* label = new QLabel("Map list:", client);
    label->move(664, 48);
    ListBox = new QListWidget(client);
    ListBox->setGeometry(664, 72, 217, 281);
    connect(ListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!Syncing) ListBoxClick(row);
    });

    auto button = [client](const char* name, const QString& caption, const char* hint, QRect place) {
        auto* b = new QPushButton(caption, client);
        b->setObjectName(name);
        b->setGeometry(place);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    connect(button("Add", "Add", "Add new map", {776, 367, 65, 25}), &QPushButton::clicked, this,
            &TMainForm::AddButtonClick);
    connect(button("Remove", "Remove", "Remove selected map", {776, 399, 65, 25}), &QPushButton::clicked, this,
            &TMainForm::RemoveButtonClick);
    connect(button("Up", "Up", "Move map up in the list", {848, 367, 33, 25}), &QPushButton::clicked, this,
            &TMainForm::UpButtonClick);
    connect(button("Dn", "Dn", "Move map down in the list", {848, 399, 33, 25}), &QPushButton::clicked, this,
            &TMainForm::DownButtonClick);

    struct TScrollButton {
        const char* Name;
        QString Arrow;
        const char* Hint;
        QRect Place;
        TScrollDirection Direction;
    };
    const TScrollButton scrolls[] = {
        {"SUp", QString(QChar(0x25B2)), "Scroll map up", {680, 368, 25, 17}, TScrollDirection::Up},
        {"SDown", QString(QChar(0x25BC)), "Scroll map down", {680, 408, 25, 17}, TScrollDirection::Down},
        {"SLeft", QString(QChar(0x25C0)), "Scroll map left", {664, 384, 17, 25}, TScrollDirection::Left},
        {"SRight", QString(QChar(0x25B6)), "Scroll map right", {704, 384, 17, 25}, TScrollDirection::Right},
    };
    for (const auto& s : scrolls) {
        QPushButton* b = button(s.Name, s.Arrow, s.Hint, s.Place);
        QFont f = b->font();
        f.setPointSize(7);
        b->setFont(f);
        const TScrollDirection d = s.Direction;
        connect(b, &QPushButton::clicked, this, [this, d] { ScrollClick(d); });
    }
    connect(button("MPrps", "MPrps", "Map properties", {728, 368, 41, 25}), &QPushButton::clicked, this,
            &TMainForm::MapPropertiesClick);
    connect(button("PPrps", "PPrps", "Map pack properties", {728, 400, 41, 25}), &QPushButton::clicked, this,
            &TMainForm::PackPropertiesClick);
}

void TMainForm::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New", QKeySequence::New, this, &TMainForm::NewClick);
    file->addAction("&Open", QKeySequence::Open, this, &TMainForm::OpenClick);
    file->addAction("Save &as", QKeySequence("Ctrl+Shift+S"), this, &TMainForm::SaveAsClick);
    file->addAction("Save", QKeySequence::Save, this, &TMainForm::SaveClick);
    file->addSeparator();
    file->addAction("Exit", this, &QWidget::close);
}

QPushButton* TMainForm::Button(const QString& name) const { return findChild<QPushButton*>(name); }

void TMainForm::UpdateCaption() {
    setWindowTitle(CaptionPrefix + Latin1(Doc.Pack.FileName) + "[*]");
    setWindowModified(Doc.Modified);
}

void TMainForm::Refresh() {
    Syncing = true;
    Doc.Current();  // keeps the selection inside the list
    const auto& items = Doc.Pack.MapList;
    while (ListBox->count() > static_cast<int>(items.size())) delete ListBox->takeItem(ListBox->count() - 1);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const QString shown = ShownItem(items[static_cast<size_t>(i)]);
        if (i < ListBox->count()) {
            if (ListBox->item(i)->text() != shown) ListBox->item(i)->setText(shown);
        } else {
            ListBox->addItem(shown);
        }
    }
    ListBox->setCurrentRow(Doc.Selected);
    Syncing = false;
    UpdateCaption();
    View->update();
}

// --------------------------------------------------------------- drawing events

void TMainForm::PaintBoxMouseDown(int x, int y) {
    const TCell cell{std::clamp(x, 0, 639) / 32, std::clamp(y, 0, 383) / 32};
    if (Tool->MouseDown(Doc, Tools, cell)) Refresh();
}

void TMainForm::PaintBoxMouseMove(int x, int y) {
    x = std::clamp(x, 0, 639);
    y = std::clamp(y, 0, 383);
    Log->Warning("X=" + std::to_string(x) + "  Y=" + std::to_string(y), "");
    if (Tool->MouseMove(Doc, Tools, {x / 32, y / 32})) Refresh();
}

void TMainForm::PaintBoxMouseUp() {
    Tool->MouseUp(Doc, Tools);
    Refresh();
}

// --------------------------------------------------------------- button events

void TMainForm::ToolButtonMouseDown(int block) {
    Tools.SelectedBlock = static_cast<uint8_t>(block);
    BlockActions[static_cast<size_t>(block)]->setChecked(true);
}

void TMainForm::SetDrawMode(int mode) {
    Mode = std::clamp(mode, 0, 3);
    Tool = MakeDrawTool(Mode);
    Tools.Drawing = false;
    Tools.LastCell = TCell{};
    ModeActions[static_cast<size_t>(Mode)]->setChecked(true);
    View->update();
}

void TMainForm::UndoClick() {
    if (Doc.UndoLast()) Refresh();
}

void TMainForm::ListBoxClick(int row) {
    Doc.Select(row);
    Refresh();
}

void TMainForm::AddButtonClick() {
    if (!Doc.AddMap()) Dialogs->Error(this, MsgTooManyMaps);
    Refresh();
}

void TMainForm::RemoveButtonClick() {
    if (Doc.RemoveMap() == TPackDocument::TRemoveResult::LastMap) Dialogs->Error(this, MsgCantRemoveLast);
    Refresh();
}

void TMainForm::UpButtonClick() {
    if (Doc.MoveUp()) Refresh();
}

void TMainForm::DownButtonClick() {
    if (Doc.MoveDown()) Refresh();
}

void TMainForm::ScrollClick(TScrollDirection direction) {
    Doc.PushUndo();
    Doc.Scroll(direction);
    Refresh();
}

void TMainForm::MapPropertiesClick() {
    Doc.Current();
    std::string name, author;
    SplitMapItem(Doc.Pack.MapList[static_cast<size_t>(Doc.Selected)], name, author);
    if (Dialogs->EditProperties(this, "Map " + std::to_string(Doc.Selected + 1) + " properties", name, author))
        Doc.SetMapProperties(name, author);
    Refresh();
}

void TMainForm::PackPropertiesClick() {
    std::string name = Doc.Pack.PackName, author = Doc.Pack.PackAuthor;
    if (Dialogs->EditProperties(this, "MapPack properties", name, author)) Doc.SetPackProperties(name, author);
    Refresh();
}

// ----------------------------------------------------------------- file events

bool TMainForm::SavePack(bool showMessage) {
    if (Doc.Pack.FileName == UntitledFileName) {
        const auto chosen = Dialogs->SaveFileName(this);
        if (!chosen) return false;
        if (FileExists(*chosen) && !Dialogs->AskYesNo(this, PackMsg::Overwrite)) return false;
        Doc.Pack.FileName = *chosen;
        UpdateCaption();
    }
    try {
        ::SavePack(Doc.Pack, Doc.Pack.FileName);
    } catch (const std::exception& e) {
        Dialogs->Error(this, e.what());
        return false;
    }
    Doc.Modified = false;
    UpdateCaption();
    if (showMessage) Dialogs->Information(this, PackMsg::Saved);
    return true;
}

void TMainForm::SaveClick() { SavePack(true); }

void TMainForm::SaveAsClick() {
    const auto chosen = Dialogs->SaveFileName(this);
    if (!chosen) return;
    if (FileExists(*chosen) && !Dialogs->AskYesNo(this, PackMsg::Overwrite)) return;
    Doc.Pack.FileName = *chosen;
    UpdateCaption();
    SavePack(true);
}

bool TMainForm::ConfirmDiscard() {
    if (!Doc.Modified) return true;
    switch (Dialogs->AskSaveChanges(this, MsgUnsaved)) {
        case TEditorDialogs::TSaveAnswer::Save: return SavePack(false);
        case TEditorDialogs::TSaveAnswer::Discard: return true;
        case TEditorDialogs::TSaveAnswer::Cancel: break;
    }
    return false;
}

void TMainForm::NewClick() {
    if (!ConfirmDiscard()) return;
    Doc.NewPack();
    Refresh();
}

void TMainForm::OpenClick() {
    if (!ConfirmDiscard()) return;
    const auto chosen = Dialogs->OpenFileName(this);
    if (!chosen) return;
    const auto message = OpenPackFile(*chosen, Doc.Pack);
    Doc.AfterOpen(message && message->Success);
    Refresh();
    if (!message) return;
    if (message->Success)
        Dialogs->Information(this, message->Text);
    else
        Dialogs->Error(this, message->Text);
}

bool TMainForm::StartProgram(const std::string& program, const QStringList& arguments) {
    return QProcess::startDetached(Latin1(program), arguments, Latin1(Folder));
}

void TMainForm::LockClick() {
    const std::string tool = Folder + RepackProgramName;
    if (!FileExists(tool)) {
        Dialogs->Error(this, std::string(RepackProgramName) + " not found!\r\nIs should be beside the editor executable.");
        return;
    }
    if (!Dialogs->AskOkCancel(this, MsgLockQuestion)) return;
    if (!SavePack(false)) return;
    const QString fullPath = QFileInfo(Latin1(Doc.Pack.FileName)).absoluteFilePath();
    if (!StartProgram(tool, {fullPath})) {
        Dialogs->Error(this, std::string(RepackProgramName) + " could not be started!");
        return;
    }
    Dialogs->Information(this, MsgLocked);
}

void TMainForm::TestClick() {
    const std::string game = Folder + GameProgramName;
    if (!FileExists(game)) {
        Dialogs->Error(this, std::string("Game executable (") + GameProgramName +
                                 ") not found!\r\nIs should be beside the editor executable.");
        return;
    }
    // The test pack is written under its own name; FileName stays as it was.
    try {
        ::SavePack(Doc.Pack, Folder + TestPackName);
    } catch (const std::exception& e) {
        Dialogs->Error(this, e.what());
        return;
    }
    Doc.Current();
    const TCoder1732 localCoder;
    const TCoder1732& coder = Coder ? *Coder : localCoder;
    const std::string code = coder.Encode(TestMapCheck * 1024 + Doc.Selected);
    if (!StartProgram(game, {"-testmap", Latin1(code), TestPackName}))
        Dialogs->Error(this, std::string("Game executable (") + GameProgramName + ") could not be started!");
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // The temporary test pack lives only as long as the window.
    const std::string temp = Folder + TestPackName;
    if (FileExists(temp)) std::remove(temp.c_str());
    event->accept();
}
