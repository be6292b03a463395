/*
 * Runs the editor's main window. A TMapView paints the current map at a chosen zoom and turns
 * mouse events into cells, which it passes to the form; the form hands them to the active tool,
 * which changes the document. The document's signals (cells, selection, map list, pack info,
 * modified flag) drive the map list, status bar, caption and repaints, so handlers mostly change
 * the document and let these refresh. Saving, opening, locking, testing and checking go through
 * the dialogs object and through helper programs beside the editor. Test runs recorded by the game
 * are read back, proved by the solver and stored as solutions.
 */
#include "MainForm.h"

#include "CheckDialogs.h"
#include "EditorIcons.h"
#include "MapTemplates.h"
#include "MapWarnings.h"
#include "SafeFiles.h"
#include "TestGame.h"
#include "ReachOverlay.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "PackMessages.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "Parameters.h"
#include "Replay.h"
#include "Stream.h"
#include "Toolbox.h"

// Executables and the test pack name, looked up in Folder, the editor's own folder; Folder keeps a
// trailing slash, so these are simply appended to it.
const char* const GameProgramName = "Pebblewick";
const char* const SolverProgramName = "mapcheck";
const char* const RepackProgramName = "Boxpress";
const char* const TestPackName = "$Temp$.pw";

namespace {
const char* const AppTitle = "Pebblewick Map Editor";
const char* const MsgCantRemoveLast = "Can't remove last map!";
// AddMap and DuplicateSelected report a full pack by returning false, and the handlers show this
// message then.
const char* const MsgTooManyMaps = "A map pack holds at most 999 maps!";
// The \r\n line breaks follow the other pack messages, which are built the same way.
const char* const MsgUnsaved = "The map pack has unsaved changes.\r\nDo you want to save them first?";
const char* const MsgLockQuestion =
    "By locking the map pack, you will be unable to load it into the editor.\r\n"
    "You should do it only before making the map pack public\r\n"
    "Creating a backup copy is highly recommended!\r\n"
    "(File > Export locked copy... publishes a locked copy and leaves this file editable.)\r\nContinue?";
const char* const MsgLocked = "Map pack saved and locked successfully!";
const char* const MsgRecoverOffer =
    "Recover maps... reads the maps that can still be read into a new, unsaved pack; the file stays as it is.";
// The Open Recent list is cut to this many entries, newest first.
const int MaxRecent = 8;
// Zoom factors in ascending order; ZoomAt steps through them, and ZoomToFit clamps to the first
// and last.
const double ZoomSteps[] = {TMainForm::MinZoom, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, TMainForm::MaxZoom};

// Pack texts are Latin-1; messages are UTF-8.
std::string Utf8(const std::string& latin1) { return FromLatin1(latin1).toStdString(); }
QString FileNameOnly(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

// Label used in status texts and check messages: the map number is one-based, and the name comes
// from the map item, converted from Latin-1 to UTF-8. Map index 0 named Cave gives Map 1 "Cave".
std::string MapLabelText(const TPackDocument& doc, int map) {
    std::string name, author;
    SplitMapItem(doc.MapItem(map), name, author);
    return "Map " + std::to_string(map + 1) + " \"" + Utf8(name) + "\"";
}

// Loads a picture from the built-in art; when the resource is missing, a plain 32x32 square in the
// fallback colour stands in, so icons and blocks still show.
QPixmap ArtPicture(const QString& name, QColor fallback) {
    QPixmap p(":/art/" + name + ".png");
    if (p.isNull()) {
        p = QPixmap(32, 32);
        p.fill(fallback);
    }
    return p;
}

// A cell whose block code the editor does not know: a striped square with a
// question mark and the code (when code is one), so it is seen and not taken for empty.
void DrawUnknownBlock(QPainter& p, const QRect& r, int code) {
    // The painter's pen, font and clip are saved so the caller's drawing state is back after the
    // square is drawn.
    p.save();
    p.fillRect(r, QColor(90, 0, 90));
    p.setClipRect(r);
    p.setPen(QPen(QColor(200, 60, 200), 3));
    // Diagonal stripes every 8 pixels; starting at minus the height makes the first stripes reach
    // the left edge, and the clip cuts off what runs past the square.
    for (int d = -r.height(); d < r.width(); d += 8) p.drawLine(r.left() + d, r.bottom(), r.left() + d + r.height(), r.top());
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    // A negative code draws just the question mark; LoadPictures uses this for its generic unknown
    // picture.
    if (code < 0) {
        p.drawText(r, Qt::AlignCenter, "?");
    } else {
        // The question mark goes in the upper part and the code, as two upper-case hex digits, in
        // the lower part; code 10 shows as 0A.
        p.drawText(r.adjusted(0, 1, 0, -15), Qt::AlignCenter, "?");
        p.drawText(r.adjusted(0, 15, 0, 0), Qt::AlignCenter, QString("%1").arg(code, 2, 16, QChar('0')).toUpper());
    }
    p.restore();
}

}  // namespace

// Status text for a picked or hovered unknown cell, with the same two-digit hex code as the
// painted square.
QString UnknownBlockText(uint8_t cell) {
    return QString("Unknown block (code %1), kept as it is")
        .arg(QString("%1").arg(CodeOfCell(cell), 2, 16, QChar('0')).toUpper());
}

namespace {

// What the status bar adds after opening a pack with unknown blocks.
QString UnknownCellsNote(const TMapPack& pack) {
    // Counts unknown cells over all maps, and maps that have at least one such cell; three unknown
    // cells in one map give "; 3 cells with unknown blocks in 1 map (...)".
    int cells = 0, maps = 0;
    for (const TMapCells& map : pack.Maps) {
        const auto n = std::count_if(map.Cells.begin(), map.Cells.end(), IsUnknownCell);
        cells += static_cast<int>(n);
        maps += n > 0;
    }
    // An empty note leaves the Opened message unchanged when every block is known.
    if (cells == 0) return {};
    return QString("; %1 cell%2 with unknown blocks in %3 map%4 (marked ?, kept as they are)")
        .arg(cells).arg(cells == 1 ? "" : "s").arg(maps).arg(maps == 1 ? "" : "s");
}

// Shortcut keys of the blocks, in tool bar order; shown in the tooltips.
const char* const BlockKeys[BlockCount] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "[", "]", "W"};
}  // namespace

// The block pictures and tool icons are built into the program from the game's art
// (the resource's initialiser must be declared outside any namespace).
static void InitArt() { Q_INIT_RESOURCE(editor_art); }

// Finds the pack to open among the command-line arguments, skipping the program name at index 0.
// An argument is a switch when it starts with '-', or with '/' when it has no further '/' and is
// no existing file, so "/home/x.pw" counts as a path. "mainlog" also skips the argument after it:
// {"editor", "-mainlog", "log.txt", "pack.pw"} gives "pack.pw". With no file argument the result
// is empty.
std::string PackFileArgument(const std::vector<std::string>& args) {
    // The logger's switches; "mainlog" takes the next argument as its value.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty()) continue;
        if (a[0] == '-' || (a[0] == '/' && a.find('/', 1) == std::string::npos && !FileExists(a))) {
            if (SameText(a.substr(1), "mainlog")) ++i;
            continue;
        }
        return a;
    }
    return {};
}

// ---------------------------------------------------------------------- map view

TMapView::TMapView(TMainForm* form, QWidget* parent) : QWidget(parent), Form(form) {
    // Mouse tracking sends moves without a pressed button, which feeds the hover cell shown in the
    // status bar.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetScale(1.0);
}

// The view's size is the map's pixel size at this zoom; the scroll area scrolls it and centres it
// when it is smaller.
void TMapView::SetScale(double scale) {
    Zoom = scale;
    setFixedSize(static_cast<int>(std::lround(MapColumns * 32 * Zoom)), static_cast<int>(std::lround(MapRows * 32 * Zoom)));
    update();
}

// Floor, not truncation, so points left of or above the map give negative cells, which Inside()
// rejects. At zoom 1.5 a cell is 48 pixels, so x = 100 falls in column 2.
TCell TMapView::CellAt(QPointF p) const {
    const double size = 32 * Zoom;
    return {static_cast<int>(std::floor(p.x() / size)), static_cast<int>(std::floor(p.y() / size))};
}

void TMapView::paintEvent(QPaintEvent*) {
    // Everything after the scale is drawn in unzoomed map pixels, 32 per cell.
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Whole factors stay sharp; smooth filtering only between them.
    p.setRenderHint(QPainter::SmoothPixmapTransform, Zoom < 2.0 && Zoom != 1.0);
    p.scale(Zoom, Zoom);
    const TMapCells& cells = Form->Document().Current();
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y) {
            const uint8_t cell = cells.Get(x, y);
            if (IsUnknownCell(cell))
                DrawUnknownBlock(p, QRect(x * 32, y * 32, 32, 32), CodeOfCell(cell));
            else
                p.drawPixmap(x * 32, y * 32, Form->BlockPicture(cell));
        }
    // Pen width 0 is Qt's cosmetic pen: the grid stays one screen pixel wide at every zoom.
    if (ShowGrid) {
        p.setPen(QPen(QColor(255, 255, 255, 70), 0));
        for (int x = 1; x < MapColumns; ++x) p.drawLine(x * 32, 0, x * 32, MapRows * 32);
        for (int y = 1; y < MapRows; ++y) p.drawLine(0, y * 32, MapColumns * 32, y * 32);
    }
    if (ShowUnreachable) PaintUnreachable(p, UnreachableCells(cells));
    // While a rectangle is dragged, the cells it would set carry white marks.
    for (const TCell& c : Form->ToolMarks()) p.fillRect(c.X * 32 + 8, c.Y * 32 + 8, 15, 15, Qt::white);
    // The selection's picture callback clamps block codes to the last known block, so codes past
    // the table do not index outside the pictures.
    Form->Selection().Paint(p, [this](int b) -> const QPixmap& { return Form->BlockPicture(std::min(b, BlockCount - 1)); });
}

// Only presses and releases carry the button; moves reach the form only while some button is held.
void TMapView::mousePressEvent(QMouseEvent* e) { Form->ViewPress(CellAt(e->position()), e->button(), e->modifiers()); }

void TMapView::mouseMoveEvent(QMouseEvent* e) {
    const TCell cell = CellAt(e->position());
    Form->ViewHover(cell);
    if (e->buttons() != Qt::NoButton) Form->ViewMove(cell);
}

void TMapView::mouseReleaseEvent(QMouseEvent* e) { Form->ViewRelease(e->button()); }

// Without Ctrl the event is ignored so it reaches the scroll area, and the wheel scrolls as usual.
void TMapView::wheelEvent(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    // Only the sign of the wheel turn counts: each event is one zoom step, kept fixed at the
    // cursor position.
    if (e->angleDelta().y() != 0) Form->ZoomAt(e->angleDelta().y() > 0 ? 1 : -1, e->position());
    e->accept();
}

// A default cell on leaving clears the hover, so the status bar stops showing the last cell.
void TMapView::leaveEvent(QEvent*) { Form->ViewHover(TCell{}); }

// ------------------------------------------------------------------ main window

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), Tool(MakeDrawTool(0)), Dialogs(std::make_unique<TEditorDialogs>()) {
    // Construction order matters: pictures before the tool bar, which uses them as icons; the tool
    // bar before the menu, which reuses its Undo and Redo actions; and the central splitter before
    // the side panel, which adds itself to it.
    Folder = ExecutableFolder();
    Settings = std::make_unique<QSettings>("Pebblewick", "mapeditor");
    LoadPictures();

    Scroller = new QScrollArea(this);
    Scroller->setAlignment(Qt::AlignCenter);
    Scroller->setBackgroundRole(QPalette::Dark);
    View = new TMapView(this, Scroller);
    View->setFocusPolicy(Qt::ClickFocus);
    Scroller->setWidget(View);
    // The filter sees the scroll area's resizes, so fit-to-window can follow them.
    Scroller->installEventFilter(this);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(Scroller);
    setCentralWidget(splitter);
    BuildToolBar();
    BuildSidePanel();
    BuildMenu();
    BuildStatusBar();
    // On resize the map area takes all extra width; the side panel keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    // Any cell change repaints the view and refreshes the status fields and that map's picture in
    // the list.
    connect(&Doc, &TPackDocument::CellsChanged, this, [this] {
        View->update();
        RefreshMapStatus();
        RefreshCellStatus();
        RefreshThumbnail(Doc.Selected());
    });
    // The selection belongs to the map shown; the floating stamp stays.
    connect(&Doc, &TPackDocument::SelectionChanged, this, [this] { Sel.SetArea(std::nullopt); });
    connect(&Sel, &TSelection::Changed, View, qOverload<>(&QWidget::update));
    // A map removed or moved may put another map under the same position.
    for (auto signal : {&TPackDocument::MapListChanged, &TPackDocument::SelectionChanged})
        connect(&Doc, signal, this, [this] {
            RefreshList();
            View->update();
        });
    connect(&Doc, &TPackDocument::PackInfoChanged, this, &TMainForm::UpdateCaption);
    connect(&Doc, &TPackDocument::ModifiedChanged, this, &TMainForm::UpdateCaption);

    // The initial template pack goes through Reset like any opened pack, so the signals fire and
    // the list is filled.
    Doc.Reset(NewTemplatePack());
    // Loads the window's geometry and view options after everything exists, since they act on the
    // widgets.
    LoadSettings();  // the window's size too
    RefreshList();
    UpdateCaption();
    ShowStatus("Ready");
}

TMainForm::~TMainForm() = default;

// A trailing slash is added so that Folder + a program name is a path; an empty folder stays
// empty.
void TMainForm::SetEditorFolder(const std::string& folder) {
    Folder = folder;
    if (!Folder.empty() && Folder.back() != '/') Folder += '/';
}

// Switches to an INI settings file; the recent list and settings are read again from it.
void TMainForm::SetSettingsFile(const QString& fileName) {
    Settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    RebuildRecentMenu();
    LoadSettings();
}

// Empty until the first test game is created.
QString TMainForm::TestFolder() const { return Game ? Game->Folder() : QString(); }

void TMainForm::LoadPictures() {
    // The art resource has to be registered before the first ":/art/" picture is loaded.
    InitArt();
    // One fallback colour per block code, in code order; it fills the square when that block's
    // picture is missing from the art.
    const QColor fallback[BlockCount] = {Qt::black,  Qt::red,       QColor(200, 120, 40), Qt::gray,
                                         Qt::cyan,   Qt::yellow,    Qt::green,            QColor(170, 120, 60),
                                         Qt::magenta, Qt::lightGray, Qt::blue,            Qt::darkCyan,
                                         QColor(180, 60, 40)};
    for (int i = 0; i < BlockCount; ++i) {
        Pictures[static_cast<size_t>(i)] = ArtPicture("block" + QString::number(i), fallback[i]);
        // The mean colour of the picture, for the map list's small pictures.
        BlockColours[static_cast<size_t>(i)] =
            Pictures[static_cast<size_t>(i)].toImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    }
    // A generic unknown-block picture without a code, for places that need one pixmap for every
    // unknown cell.
    UnknownPicture = QPixmap(32, 32);
    QPainter painter(&UnknownPicture);
    DrawUnknownBlock(painter, UnknownPicture.rect(), -1);
}

void TMainForm::BuildToolBar() {
    ToolBar = addToolBar("Tools");
    ToolBar->setObjectName("Tools");
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setMovable(false);

    auto* blocks = new QActionGroup(this);
    // Each block gets a checkable action in one exclusive group. BlockActions is indexed by block
    // code, while shortcut keys and tool bar order go by position.
    for (int pos = 0; pos < BlockCount; ++pos) {
        const int block = ToolBarBlockOrder[pos];
        QAction* a = ToolBar->addAction(QIcon(Pictures[static_cast<size_t>(block)]), BlockHint(block));
        a->setShortcut(QKeySequence(BlockKeys[pos]));
        a->setToolTip(QString("%1 (%2)").arg(BlockHint(block), BlockKeys[pos]));
        a->setCheckable(true);
        // Block 0 starts checked, matching the default Block.
        a->setChecked(block == 0);
        blocks->addAction(a);
        connect(a, &QAction::triggered, this, [this, block] { ToolButtonMouseDown(block); });
        BlockActions[static_cast<size_t>(block)] = a;
    }
    ToolBar->addSeparator();

    struct TMode {
        const char* Icon;
        const char* Hint;
        const char* Key;
    };
    // Modes in SetDrawMode's order: 0 pencil up to 4, which is select, the only one with no art
    // icon.
    const TMode modes[5] = {
        {"icon_pencil", "Pencil mode. Draws one block a time. You can drag mouse to draw lines.", "P"},
        {"icon_fill", "Fill mode. Click anywhere to fill with selected block.", "F"},
        {"icon_rect", "Rectangle. Click and drag the mouse to draw a rectangle of the current block.", "R"},
        {"icon_filledrect", "Filled rectangle. Click and drag the mouse to draw a filled rectangle.", "Shift+R"},
        {nullptr, "Select. Drag a rectangle of cells to cut, copy, delete, flip (X, Y) or turn (Z).", "S"}};
    auto* group = new QActionGroup(this);
    for (int m = 0; m < 5; ++m) {
        const QIcon icon = modes[m].Icon ? QIcon(ArtPicture(modes[m].Icon, Qt::darkGray)) : EditorIcon(TEditorIcon::Select);
        QAction* a = ToolBar->addAction(icon, modes[m].Hint);
        a->setShortcut(QKeySequence(modes[m].Key));
        a->setToolTip(QString("%1 (%2)").arg(modes[m].Hint, modes[m].Key));
        a->setCheckable(true);
        // Mode 0 is checked to match the pencil tool the constructor starts with.
        a->setChecked(m == 0);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { SetDrawMode(m); });
        ModeActions[static_cast<size_t>(m)] = a;
    }
    ToolBar->addSeparator();

    UndoAct = ToolBar->addAction(EditorIcon(TEditorIcon::Undo), "&Undo", this, &TMainForm::UndoClick);
    UndoAct->setShortcut(QKeySequence::Undo);
    UndoAct->setEnabled(false);
    RedoAct = new QAction(EditorIcon(TEditorIcon::Redo), "&Redo", this);
    ToolBar->addAction(RedoAct);
    RedoAct->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    RedoAct->setEnabled(false);
    connect(RedoAct, &QAction::triggered, this, &TMainForm::RedoClick);
    QUndoStack* stack = Doc.UndoStack();
    // Keeps the Undo and Redo texts and tooltips naming the command they would run, and disables
    // them on an empty side of the stack.
    auto updateUndo = [this, stack] {
        UndoAct->setEnabled(stack->canUndo());
        UndoAct->setText(stack->canUndo() ? "&Undo " + stack->undoText() : "&Undo");
        UndoAct->setToolTip(stack->canUndo() ? "Undo " + stack->undoText() + " (Ctrl+Z)" : "Nothing to undo");
        RedoAct->setEnabled(stack->canRedo());
        RedoAct->setText(stack->canRedo() ? "&Redo " + stack->redoText() : "&Redo");
        RedoAct->setToolTip(stack->canRedo() ? "Redo " + stack->redoText() + " (Ctrl+Y)" : "Nothing to redo");
    };
    // Also tied to cleanChanged, so the actions refresh when the stack's clean state changes too.
    connect(stack, &QUndoStack::indexChanged, this, updateUndo);
    connect(stack, &QUndoStack::cleanChanged, this, updateUndo);
    ToolBar->addSeparator();
    ToolBar->addAction(EditorIcon(TEditorIcon::Save), "Save map pack in unlocked format. (Ctrl+S)", this,
                       &TMainForm::SaveClick);
    ToolBar->addAction(EditorIcon(TEditorIcon::Open), "Open an unlocked map pack. (Ctrl+O)", this,
                       &TMainForm::OpenClick);
    ToolBar->addAction(EditorIcon(TEditorIcon::Check), "Check map: can it be solved? (Ctrl+K)", this,
                       &TMainForm::CheckMapClick);
    ToolBar->addAction(QIcon(ArtPicture("icon_test", Qt::darkGray)), "Test map in the game (F5)", this,
                       &TMainForm::TestClick);
    ToolBar->addSeparator();
    ToolBar->addAction(QIcon(ArtPicture("icon_lock", Qt::darkGray)),
                       "Export a locked copy for publishing: the game loads it, the editor does not. "
                       "The editable pack stays as it is. (Ctrl+E)",
                       this, &TMainForm::ExportLockedClick);
}

// Builds the right-hand panel: pack caption, draggable map list, map buttons and the scroll pad.
void TMainForm::BuildSidePanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    PackLabel = new QLabel(panel);
    PackLabel->setWordWrap(true);
    layout->addWidget(PackLabel);
    layout->addWidget(new QLabel("Map list:", panel));
    ListBox = new TMapListBox(panel);
    ListBox->setMinimumWidth(230);
    layout->addWidget(ListBox, 1);
    // Drag-and-drop in the list moves the map in the document; the document's MapListChanged then
    // refreshes the rows.
    ListBox->OnMove = [this](int from, int to) { Doc.MoveMapTo(from, to); };
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] { MapPropertiesClick(); });
    // Syncing is set while RefreshList sets the current row, so the document's own selection is
    // not sent back to it as a click.
    connect(ListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!Syncing) ListBoxClick(row);
    });

    // Object names let Button() find each push button; NoFocus keeps keyboard focus where it was
    // when a button is clicked.
    auto button = [panel](const char* name, const QString& caption, const char* hint) {
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* grid = new QGridLayout;
    auto place = [&](QPushButton* b, int row, int column, void (TMainForm::*handler)()) {
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, handler);
    };
    place(button("Add", "Add", "Add a new map: steel border, hero, exit and a diamond (Ctrl+Shift+N)"), 0, 0,
          &TMainForm::AddButtonClick);
    place(button("Remove", "Remove", "Remove selected map (Ctrl+Del; Ctrl+Z brings it back)"), 0, 1,
          &TMainForm::RemoveButtonClick);
    place(button("Up", "Move up", "Move map up in the list (Ctrl+Up)"), 1, 0, &TMainForm::UpButtonClick);
    place(button("Dn", "Move down", "Move map down in the list (Ctrl+Down)"), 1, 1, &TMainForm::DownButtonClick);
    place(button("MPrps", "Map properties", "Map properties: name, author, hint (Ctrl+M)"), 2, 0,
          &TMainForm::MapPropertiesClick);
    place(button("PPrps", "Pack properties", "Map pack properties: name, author"), 2, 1,
          &TMainForm::PackPropertiesClick);
    layout->addLayout(grid);

    // Scrolling the map by one cell, with wrap-around.
    struct TScrollButton {
        const char* Name;
        QString Arrow;
        const char* Hint;
        int Row, Column;
        TScrollDirection Direction;
    };
    // The four arrows sit as a cross in a 3x3 grid: up in the top middle, left and right in the
    // middle row, down in the bottom middle.
    const TScrollButton scrolls[] = {
        {"SUp", QString(QChar(0x25B2)), "Scroll map up", 0, 1, TScrollDirection::Up},
        {"SLeft", QString(QChar(0x25C0)), "Scroll map left", 1, 0, TScrollDirection::Left},
        {"SRight", QString(QChar(0x25B6)), "Scroll map right", 1, 2, TScrollDirection::Right},
        {"SDown", QString(QChar(0x25BC)), "Scroll map down", 2, 1, TScrollDirection::Down},
    };
    auto* scrollRow = new QHBoxLayout;
    scrollRow->addWidget(new QLabel("Scroll map:", panel));
    auto* pad = new QGridLayout;
    for (const auto& s : scrolls) {
        QPushButton* b = button(s.Name, s.Arrow, s.Hint);
        b->setFixedSize(26, 22);
        pad->addWidget(b, s.Row, s.Column);
        const TScrollDirection d = s.Direction;
        // The direction is copied out of the table entry, so the lambda captures a value and does
        // not refer back into the local table.
        connect(b, &QPushButton::clicked, this, [this, d] { ScrollClick(d); });
    }
    scrollRow->addLayout(pad);
    scrollRow->addStretch();
    layout->addLayout(scrollRow);
    static_cast<QSplitter*>(centralWidget())->addWidget(panel);
}

void TMainForm::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New", QKeySequence::New, this, &TMainForm::NewClick);
    file->addAction("&Open...", QKeySequence::Open, this, &TMainForm::OpenClick);
    RecentMenu = file->addMenu("Open &Recent");
    // Rebuilt every time the menu opens, so files removed since then drop out.
    connect(RecentMenu, &QMenu::aboutToShow, this, &TMainForm::RebuildRecentMenu);
    file->addAction("&Save", QKeySequence::Save, this, &TMainForm::SaveClick);
    file->addAction("Save &As...", QKeySequence("Ctrl+Shift+S"), this, &TMainForm::SaveAsClick);
    file->addAction("Re&cover maps...", this, &TMainForm::RecoverClick);
    file->addSeparator();
    file->addAction("&Export locked copy...", QKeySequence("Ctrl+E"), this, &TMainForm::ExportLockedClick);
    file->addAction("&Lock in place...", this, &TMainForm::LockClick);
    file->addAction("&Test map", QKeySequence("F5"), this, &TMainForm::TestClick);
    file->addSeparator();
    QAction* quit = file->addAction("&Quit", QKeySequence("Ctrl+Q"), this, &QWidget::close);
    quit->setMenuRole(QAction::QuitRole);
    RebuildRecentMenu();

    QMenu* edit = menuBar()->addMenu("&Edit");
    EditMenuPtr = edit;
    edit->addAction(UndoAct);
    edit->addAction(RedoAct);
    // RedoAct is also added to the window itself, besides the Edit menu.
    addAction(RedoAct);
    edit->addSeparator();
    BuildSelectionActions(edit);
    edit->addSeparator();
    edit->addAction("&Add map", QKeySequence("Ctrl+Shift+N"), this, &TMainForm::AddButtonClick);
    edit->addAction("Add &blank map", QKeySequence("Ctrl+Alt+N"), this, &TMainForm::AddBlankMapClick);
    edit->addAction("D&uplicate map", QKeySequence("Ctrl+D"), this, &TMainForm::DuplicateMapClick);
    edit->addAction("&Remove map", QKeySequence("Ctrl+Del"), this, &TMainForm::RemoveButtonClick);
    edit->addAction("Move map &up", QKeySequence("Ctrl+Up"), this, &TMainForm::UpButtonClick);
    edit->addAction("Move map &down", QKeySequence("Ctrl+Down"), this, &TMainForm::DownButtonClick);
    QMenu* scroll = edit->addMenu("&Scroll map");
    scroll->addAction("Up", this, [this] { ScrollClick(TScrollDirection::Up); });
    scroll->addAction("Down", this, [this] { ScrollClick(TScrollDirection::Down); });
    scroll->addAction("Left", this, [this] { ScrollClick(TScrollDirection::Left); });
    scroll->addAction("Right", this, [this] { ScrollClick(TScrollDirection::Right); });
    edit->addSeparator();
    edit->addAction("&Map properties...", QKeySequence("Ctrl+M"), this, &TMainForm::MapPropertiesClick);
    edit->addAction("Map &pack properties...", this, &TMainForm::PackPropertiesClick);
    edit->addSeparator();
    edit->addAction("&Check map...", QKeySequence("Ctrl+K"), this, &TMainForm::CheckMapClick);
    edit->addAction("Check p&ack...", this, &TMainForm::CheckPackClick);

    QMenu* map = menuBar()->addMenu("&Map");
    map->addAction("&Generate map\u2026", this, &TMainForm::GenerateMapClick);

    QMenu* view = menuBar()->addMenu("&View");
    QAction* in = view->addAction("Zoom &in", this, &TMainForm::ZoomIn);
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence("Ctrl+=")});
    view->addAction("Zoom &out", QKeySequence::ZoomOut, this, &TMainForm::ZoomOut);
    // Fitting turns Fit on, and later resizes keep the map fitted until a zoom step turns it off.
    view->addAction("&Fit to window", QKeySequence("Ctrl+0"), this, [this] {
        ZoomToFit();
        SaveViewSettings();
    });
    view->addSeparator();
    view->addAction("&Previous map", QKeySequence(Qt::Key_PageUp), this, &TMainForm::PreviousMapClick);
    view->addAction("&Next map", QKeySequence(Qt::Key_PageDown), this, &TMainForm::NextMapClick);
    view->addSeparator();
    GridAct = view->addAction("Show &grid", QKeySequence("G"), this, [this](bool on) {
        View->ShowGrid = on;
        View->update();
        SaveViewSettings();
    });
    GridAct->setCheckable(true);
    // Unlike the grid, showing unreachable cells is not saved with the view settings.
    UnreachableAct = view->addAction("Show &unreachable cells", QKeySequence("U"), this, [this](bool on) {
        View->ShowUnreachable = on;
        View->update();
    });
    UnreachableAct->setCheckable(true);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Keys", QKeySequence::HelpContents, this, [this] {
        QString keys = "Tools: P pencil, F fill, R rectangle, Shift+R filled rectangle, S select.\n"
                       "Selection: Ctrl+X, Ctrl+C, Ctrl+V (click places the cells, Escape drops them), Delete,\n"
                       "X flips left-right, Y flips upside down, Z turns half round; Ctrl+A selects the map.\n"
                       "Page Up / Page Down: previous / next map. Double-click a map in the list: its properties.\n"
                       "Blocks: ";
        // One line per block in tool bar order, "key name", indented under the "Blocks:" heading.
        for (int pos = 0; pos < BlockCount; ++pos)
            keys += QString("%1 %2%3").arg(BlockKeys[pos], BlockHint(ToolBarBlockOrder[pos]),
                                           pos + 1 < BlockCount ? "\n        " : "\n");
        keys += "\nMouse: left draws, Shift+left draws empty, right picks the block under the cursor.\n"
                "Ctrl+wheel, Ctrl++ and Ctrl+- zoom, Ctrl+0 fits the map to the window, G shows the grid.\n"
                "Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes.";
        QMessageBox::information(this, "Keys", keys);
    });
    help->addAction("&About", this, [this] {
        QMessageBox::about(this, "About", QString(AppTitle) + "\nDraws the maps of Pebblewick map packs.");
    });
}

// The message label stretches and is cut short; the cell, map and zoom fields stay fixed at the
// right.
void TMainForm::BuildStatusBar() {
    MessageLabel = new QLabel(this);
    CellLabel = new QLabel(this);
    MapLabel = new QLabel(this);
    ZoomLabel = new QLabel(this);
    CellLabel->setMinimumWidth(190);
    statusBar()->addWidget(MessageLabel, 1);
    statusBar()->addPermanentWidget(CellLabel);
    statusBar()->addPermanentWidget(MapLabel);
    statusBar()->addPermanentWidget(ZoomLabel);
}

// Looked up by the object names given in BuildSidePanel, such as "Add" or "SUp"; null for an
// unknown name.
QPushButton* TMainForm::Button(const QString& name) const { return findChild<QPushButton*>(name); }
QString TMainForm::StatusMessage() const { return MessageLabel->text(); }
QString TMainForm::CellStatus() const { return CellLabel->text(); }
QString TMainForm::MapStatus() const { return MapLabel->text(); }
QString TMainForm::PackCaption() const { return PackLabel->text(); }

void TMainForm::ShowStatus(const QString& text) {
    MessageLabel->setText(text);
    // The tooltip holds the whole of a message that the bar cuts short.
    MessageLabel->setToolTip(text);  // the whole of a message the bar cuts short
}

void TMainForm::UpdateCaption() {
    // Qt replaces "[*]" with an asterisk while the window is marked modified.
    setWindowTitle(FileNameOnly(Doc.FileName()) + "[*] \u2014 " + AppTitle);
    setWindowModified(Doc.IsModified());
    const TMapPack& pack = Doc.Pack();
    // The label shows rich text, so pack names and authors are HTML-escaped before going between
    // the bold tags.
    PackLabel->setText("<b>" + FromLatin1(pack.PackName.empty() ? "Untitled map pack" : pack.PackName).toHtmlEscaped() +
                       "</b>" + (pack.PackAuthor.empty() ? "" : " by " + FromLatin1(pack.PackAuthor).toHtmlEscaped()));
}

// Brings the list in line with the pack without rebuilding it: surplus rows go from the end,
// changed texts are rewritten, and missing rows are added. Syncing stays set throughout so the row
// change does not select a map.
void TMainForm::RefreshList() {
    Syncing = true;
    const auto& items = Doc.Pack().MapList;
    while (ListBox->count() > static_cast<int>(items.size())) delete ListBox->takeItem(ListBox->count() - 1);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const QString shown = MapRowText(i, items[static_cast<size_t>(i)], Doc.Pack().Notes[static_cast<size_t>(i)]);
        if (i < ListBox->count()) {
            if (ListBox->item(i)->text() != shown) ListBox->item(i)->setText(shown);
        } else {
            ListBox->addItem(shown);
        }
        // Every row's picture is refreshed, since a map moved or removed leaves another map at
        // that row.
        RefreshThumbnail(i);
    }
    ListBox->setCurrentRow(Doc.Selected());
    Syncing = false;
    RefreshMapStatus();
}

void TMainForm::RefreshMapStatus() {
    const TMapSummary s = SummarizeMap(Doc.Current());
    // Reads like "Map 2 of 5 · 1 diamond"; MapIssues's problems for the current map are appended
    // after another dot when there are any.
    QString text = QString("Map %1 of %2 \u00B7 %3 diamond%4").arg(Doc.Selected() + 1).arg(Doc.MapCount())
                       .arg(s.Diamonds).arg(s.Diamonds == 1 ? "" : "s");
    const std::string problems = MapIssues(Doc.Current(), Doc.Pack().Notes[static_cast<size_t>(Doc.Selected())]);
    if (!problems.empty()) text += " \u00B7 " + QString::fromStdString(problems);
    MapLabel->setText(text);
}

// ------------------------------------------------------------------- map view

void TMainForm::ViewPress(TCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // A press outside the map, or while another button is already dragging, is dropped, so one
    // tool stroke has one button.
    if (!cell.Inside() || DragButton != Qt::NoButton) return;
    if (button == Qt::RightButton) {
        // The eyedropper: the block under the cursor becomes the one to draw.
        const uint8_t picked = Doc.Current().Get(cell.X, cell.Y);
        // Unknown codes cannot be picked, because the tool bar has no action for them.
        if (IsUnknownCell(picked)) {
            ShowStatus(UnknownBlockText(picked) + ": it cannot be drawn");
            return;
        }
        ToolButtonMouseDown(picked);
        ShowStatus(QString("Picked: ") + BlockHint(Block));
        return;
    }
    if (button != Qt::LeftButton) return;
    DragButton = button;
    // Shift draws block 0, the empty cell, whatever block is chosen.
    const uint8_t block = (modifiers & Qt::ShiftModifier) ? 0 : static_cast<uint8_t>(Block);
    Tool->Press(Doc, cell, block);
    View->update();
}

void TMainForm::ViewMove(TCell cell) {
    if (DragButton == Qt::NoButton) return;
    Tool->Move(Doc, cell);
    View->update();
}

void TMainForm::ViewRelease(Qt::MouseButton button) {
    // Only the button that started the drag ends it; releasing any other button leaves the stroke
    // going.
    if (button != DragButton) return;
    DragButton = Qt::NoButton;
    Tool->Release(Doc);
    View->update();
}

void TMainForm::ViewHover(TCell cell) {
    // The selection is told of the hover cell too, for the floating stamp that follows the mouse.
    HoverCell = cell;
    Sel.Hover(cell);
    RefreshCellStatus();
}

// ------------------------------------------------------------------------- zoom

void TMainForm::ApplyZoom(double scale) {
    View->SetScale(scale);
    // The label shows the factor as a percent, so 1.25 reads 125%.
    ZoomLabel->setText(QString("%1%").arg(std::lround(scale * 100)));
}

namespace {
// Where a zoom by key stays put: the cell under the mouse when it is over the
// map, else the middle of what is seen.
QPointF KeyZoomPoint(const QWidget* view) {
    // The cursor position is taken in view coordinates and used only when it lies within the part
    // of the map currently seen.
    const QPoint mouse = view->mapFromGlobal(QCursor::pos());
    const QRect seen = view->visibleRegion().boundingRect();
    return seen.contains(mouse) ? QPointF(mouse) : QPointF(seen.center());
}
}  // namespace

void TMainForm::ZoomIn() { ZoomAt(1, KeyZoomPoint(View)); }

void TMainForm::ZoomOut() { ZoomAt(-1, KeyZoomPoint(View)); }

void TMainForm::ZoomAt(int steps, QPointF at) {
    // Moves to the next step above or below the current scale, with a 1e-6 margin so a scale equal
    // to a step moves on. From 1.1, up gives 1.25 and down gives 1.0; at either end nothing
    // changes.
    double scale = View->Scale();
    if (steps > 0) {
        for (const double step : ZoomSteps)
            if (step > scale + 1e-6) {
                scale = step;
                break;
            }
    } else {
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
            if (*it < scale - 1e-6) {
                scale = *it;
                break;
            }
    }
    // Any zoom step ends fit-to-window, even at the end of the steps where the scale stays.
    Fit = false;
    if (scale == View->Scale()) return;
    // The map point under at, and where at is in the scroll area's viewport.
    const QPointF mapPoint = at / View->Scale();
    const QPointF inViewport = View->mapTo(Scroller->viewport(), at);
    ApplyZoom(scale);
    // Scrolls so the same map point stays under the same viewport point. From zoom 1 to 1.25, map
    // x 320 lands at 400; if it was 100 pixels into the viewport, the bar is set to 300.
    Scroller->horizontalScrollBar()->setValue(static_cast<int>(std::lround(mapPoint.x() * scale - inViewport.x())));
    Scroller->verticalScrollBar()->setValue(static_cast<int>(std::lround(mapPoint.y() * scale - inViewport.y())));
    SaveViewSettings();
}

void TMainForm::ZoomToFit() {
    Fit = true;
    // The room inside the frame, scroll bars or not, so fitting twice gives the same.
    const QSize room = Scroller->contentsRect().size() - QSize(4, 4);
    // The largest scale at which the whole map fits both ways.
    const double scale = std::min(room.width() / (MapColumns * 32.0), room.height() / (MapRows * 32.0));
    // A whole or half factor: every cell gets a whole number of pixels (a
    // multiple of 16) and the pictures stay even.
    const double halves = std::floor(scale * 2 + 1e-9) / 2;
    // Clamped to the zoom steps' range, so a very small or very large window still gets an allowed
    // factor.
    ApplyZoom(std::clamp(halves, ZoomSteps[0], ZoomSteps[std::size(ZoomSteps) - 1]));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The map follows the room it has, whatever resized it (window, splitter).
    if (watched == Scroller && event->type() == QEvent::Resize && Fit) ZoomToFit();
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- button events

void TMainForm::ToolButtonMouseDown(int block) {
    // Codes outside the table clamp to the first or last block, so BlockActions is never indexed
    // outside its range.
    Block = std::clamp(block, 0, BlockCount - 1);
    // Checking one action of the exclusive group unchecks the others; setChecked does not emit
    // triggered, so this does not call back here.
    BlockActions[static_cast<size_t>(Block)]->setChecked(true);
}

void TMainForm::SetDrawMode(int mode) {
    // Clamped to the five modes, with SelectMode the last.
    Mode = std::clamp(mode, 0, SelectMode);
    // Changing modes drops a floating stamp, and a new tool replaces the old one.
    Sel.SetStamp(std::nullopt);
    if (Mode == SelectMode)
        Tool = std::make_unique<TSelectTool>(Sel);
    else
        Tool = MakeDrawTool(Mode);
    // A drag begun with the old tool is forgotten, so its release does not reach the new tool.
    DragButton = Qt::NoButton;
    ModeActions[static_cast<size_t>(Mode)]->setChecked(true);
    View->update();
}

void TMainForm::UndoClick() {
    if (!Doc.UndoStack()->canUndo()) return;
    // The text is read before undo: afterwards undoText names the command before it.
    const QString text = Doc.UndoStack()->undoText();
    Doc.UndoStack()->undo();
    ShowStatus("Undone: " + text);
}

void TMainForm::RedoClick() {
    if (!Doc.UndoStack()->canRedo()) return;
    const QString text = Doc.UndoStack()->redoText();
    Doc.UndoStack()->redo();
    ShowStatus("Redone: " + text);
}

void TMainForm::ListBoxClick(int row) { Doc.Select(row); }

void TMainForm::AddButtonClick() {
    // False means the pack is full; returning the void Error call ends the handler.
    if (!Doc.AddMap()) return Dialogs->Error(this, MsgTooManyMaps);
    ShowStatus(QString::fromStdString("Added " + MapLabelText(Doc, Doc.Selected())));
}

void TMainForm::AddBlankMapClick() {
    if (!Doc.AddMap(true)) return Dialogs->Error(this, MsgTooManyMaps);
    ShowStatus(QString::fromStdString("Added " + MapLabelText(Doc, Doc.Selected()) + " (blank)"));
}

void TMainForm::DuplicateMapClick() {
    if (!Doc.DuplicateSelected()) return Dialogs->Error(this, MsgTooManyMaps);
    ShowStatus(QString::fromStdString("Added " + MapLabelText(Doc, Doc.Selected()) + ", a copy of map " +
                                      std::to_string(Doc.Selected())));
}

void TMainForm::RemoveButtonClick() {
    // The label is taken before removal, because afterwards the selected index points at another
    // map.
    const std::string removed = MapLabelText(Doc, Doc.Selected());
    // Removing the only map is refused and shown as an error; otherwise the removed map can be
    // brought back by undo.
    if (Doc.RemoveMap() == TPackDocument::TRemoveResult::LastMap) return Dialogs->Error(this, MsgCantRemoveLast);
    ShowStatus(QString::fromStdString("Removed " + removed + " (Ctrl+Z brings it back)"));
}

void TMainForm::UpButtonClick() { Doc.MoveUp(); }

void TMainForm::DownButtonClick() { Doc.MoveDown(); }

void TMainForm::ScrollClick(TScrollDirection direction) { Doc.Scroll(direction); }

void TMainForm::MapPropertiesClick() {
    std::string name, author;
    // Name and author are split from the map item and the hint is read from the notes; the
    // document changes only when the dialog is accepted.
    SplitMapItem(Doc.MapItem(Doc.Selected()), name, author);
    std::string hint = Doc.Pack().Notes[static_cast<size_t>(Doc.Selected())].Hint;
    if (Dialogs->EditProperties(this, "Map " + std::to_string(Doc.Selected() + 1) + " properties", name, author, &hint))
        Doc.SetMapProperties(name, author, hint);
}

void TMainForm::PackPropertiesClick() {
    std::string name = Doc.Pack().PackName, author = Doc.Pack().PackAuthor;
    // A null hint pointer is passed for the pack, which has no hint.
    if (Dialogs->EditProperties(this, "Map pack properties", name, author, nullptr)) Doc.SetPackProperties(name, author);
}

// ----------------------------------------------------------------- file events

bool TMainForm::ConfirmMapCheck(const std::vector<int>& maps, const char* action) {
    // Gathers MapIssues for each listed map, one line per map with its diamond count, and asks
    // whether to go on anyway.
    std::string problems;
    for (const int m : maps) {
        const TMapCells& cells = Doc.Pack().Maps[static_cast<size_t>(m)];
        const std::string p = MapIssues(cells, Doc.Pack().Notes[static_cast<size_t>(m)]);
        if (!p.empty()) {
            const int diamonds = SummarizeMap(cells).Diamonds;
            problems += MapLabelText(Doc, m) + ": " + p + " (" + std::to_string(diamonds) +
                        (diamonds == 1 ? " diamond)\r\n" : " diamonds)\r\n");
        }
    }
    // The same problems already accepted are not asked about again; any change in the text asks
    // again. New and Open clear the memory.
    if (problems.empty() || problems == AcceptedProblems) return true;
    const std::string text = "These maps are not ready to play:\r\n" + problems + "\r\n" + action + " anyway?";
    if (!Dialogs->AskOkCancel(this, text)) return false;
    AcceptedProblems = problems;
    return true;
}

bool TMainForm::WritePack(const std::string& fileName, bool lockAfter) {
    // A read-only file is refused before any question, so the author is not asked about maps
    // first.
    if (IsReadOnlyFile(fileName)) {
        Dialogs->Error(this, ReadOnlyMessage(fileName));
        return false;
    }
    // A pack that was locked goes back to plain entries when saved over.
    if (Doc.LockedOnDisk && fileName == Doc.FileName() && !lockAfter &&
        !Dialogs->AskOkCancel(this, FileNameOnly(fileName).toStdString() +
                                        " is locked. Saving writes it as an editable (unlocked) map pack again.\r\n"
                                        "Continue?"))
        return false;
    // Saving checks every map, in order.
    std::vector<int> all(static_cast<size_t>(Doc.MapCount()));
    for (int i = 0; i < Doc.MapCount(); ++i) all[static_cast<size_t>(i)] = i;
    if (!ConfirmMapCheck(all, "Save")) return false;
    // When the write throws, the error is shown and the document keeps its file name, locked state
    // and modified flag.
    try {
        ::SavePack(Doc.Pack(), fileName);
    } catch (const std::exception& e) {
        Dialogs->Error(this, e.what());
        return false;
    }
    // Only after a successful write does the document take the name, become unlocked on disk and
    // count as saved.
    Doc.SetFileName(fileName);
    Doc.LockedOnDisk = false;
    Doc.MarkSaved();
    AddRecent(fileName);
    return true;
}

std::optional<std::string> TMainForm::AskSaveName() {
    Dialogs->StartFolder = DialogFolder();
    const auto chosen = Dialogs->SaveFileName(this);
    // A cancelled dialog, or an existing file the author chooses not to overwrite, gives no name.
    if (!chosen || (FileExists(*chosen) && !Dialogs->AskYesNo(this, PackMsg::Overwrite))) return std::nullopt;
    return chosen;
}

std::optional<std::string> TMainForm::SaveTarget() {
    // An untitled pack asks for a name; otherwise saving goes to its current file.
    if (Doc.FileName() == UntitledFileName) return AskSaveName();
    return Doc.FileName();
}

bool TMainForm::SaveTo(const std::optional<std::string>& target, bool showMessage) {
    // A read-only target goes to OfferSaveAs; no target, meaning the name dialog was cancelled, or
    // a failed write gives false.
    if (target && IsReadOnlyFile(*target)) return OfferSaveAs(*target, showMessage);
    if (!target || !WritePack(*target, false)) return false;
    if (showMessage)
        ShowStatus(QString("Saved %1 (%2 map%3)").arg(FileNameOnly(*target)).arg(Doc.MapCount()).arg(Doc.MapCount() == 1 ? "" : "s"));
    return true;
}

bool TMainForm::SavePack(bool showMessage) { return SaveTo(SaveTarget(), showMessage); }

void TMainForm::SaveClick() { SavePack(true); }

void TMainForm::SaveAsClick() { SaveTo(AskSaveName(), true); }

// True means the caller may go on: no changes, changes discarded, or a save that succeeded.
// Cancel, or a save that failed or was cancelled, gives false.
bool TMainForm::ConfirmDiscard() {
    if (!Doc.IsModified()) return true;
    switch (Dialogs->AskSaveChanges(this, MsgUnsaved)) {
        case TEditorDialogs::TSaveAnswer::Save: return SavePack(false);
        case TEditorDialogs::TSaveAnswer::Discard: return true;
        case TEditorDialogs::TSaveAnswer::Cancel: break;
    }
    return false;
}

void TMainForm::NewClick() {
    if (!ConfirmDiscard()) return;
    Doc.Reset(NewTemplatePack());
    AcceptedProblems.clear();
    ShowStatus("New map pack");
}

void TMainForm::OpenClick() {
    if (!ConfirmDiscard()) return;
    Dialogs->StartFolder = DialogFolder();
    if (const auto chosen = Dialogs->OpenFileName(this)) OpenFile(*chosen);
}

// Opens a pack only when it can be read in full; a missing file also prunes the recent list.
bool TMainForm::OpenFile(const std::string& fileName) {
    if (!FileExists(fileName)) {
        Dialogs->Error(this, "The file \"" + fileName + "\" does not exist.");
        RebuildRecentMenu();  // a recent file that is gone leaves the list
        return false;
    }
    // The pack is read on the side: only a complete read replaces the document.
    TMapPack pack = TMapPack::NewPack();
    // The pack is read into a separate object, so a failed read leaves the open document as it
    // was.
    const auto message = OpenPackFile(fileName, pack);
    if (!message || !message->Success) {
        // No message at all counts as an illegal file id; the file name is appended in brackets.
        const std::string text = (message ? message->Text : std::string(PackMsg::IllegalFileId)) + "\r\n(" + fileName + ")";
        // A locked pack is whole; anything else may still hold maps.
        if (message && message->Text == PackMsg::Locked)
            Dialogs->Error(this, text);
        else if (Dialogs->OfferRecovery(this, text + "\r\n\r\n" + MsgRecoverOffer))
            RecoverFile(fileName);
        return false;
    }
    // Reset replaces the pack, and its signals refresh the list, view and caption.
    Doc.Reset(std::move(pack));
    AcceptedProblems.clear();
    AddRecent(fileName);
    ShowStatus(QString("Opened %1: %2 map%3").arg(FileNameOnly(fileName)).arg(Doc.MapCount()).arg(Doc.MapCount() == 1 ? "" : "s") +
               UnknownCellsNote(Doc.Pack()));
    return true;
}

void TMainForm::AddRecent(const std::string& fileName) {
    // Paths are stored absolute, so the same file opened by different relative paths is one entry.
    const QString path = QFileInfo(QString::fromStdString(fileName)).absoluteFilePath();
    QStringList list = Settings->value("RecentFiles").toStringList();
    // Removing before prepending moves a reopened file to the top instead of listing it twice.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecent) list.removeLast();
    Settings->setValue("RecentFiles", list);
    RememberFolder(fileName);
    RebuildRecentMenu();
}

// The recent menu is built only after BuildMenu has created it; before that, calls do nothing.
void TMainForm::RebuildRecentMenu() {
    if (!RecentMenu) return;
    RecentMenu->clear();
    // Files that are gone (moved, deleted) leave the list.
    QStringList list = Settings->value("RecentFiles").toStringList();
    const qsizetype before = list.size();
    // Missing files are removed, and the list is written back only when something was removed.
    list.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
    if (list.size() != before) Settings->setValue("RecentFiles", list);
    for (const QString& path : list)
        RecentMenu->addAction(QFileInfo(path).fileName() + "  (" + QFileInfo(path).path() + ")", this, [this, path] {
            if (ConfirmDiscard()) OpenFile(path.toStdString());
        });
    RecentMenu->setEnabled(!list.isEmpty());
}

// Locks the pack in place. The order is: check for the repack program, confirm, choose a target,
// ask about files in the way, save unlocked, rename those files, then run the repack program.
void TMainForm::LockClick() {
    const std::string tool = Folder + RepackProgramName;
    if (!FileExists(tool)) {
        Dialogs->Error(this, std::string(RepackProgramName) + " not found!\r\nIt should be beside the editor executable.");
        return;
    }
    if (!Dialogs->AskOkCancel(this, MsgLockQuestion)) return;
    const auto chosen = SaveTarget();
    if (!chosen) return;
    // The renames that keep existing files out of the repack program's way; no answer cancels
    // before anything is written.
    const auto moves = AskAboutLockFiles(*chosen);
    if (!moves || !WritePack(*chosen, true)) return;
    const std::string& target = *chosen;
    // A failed rename stops before the repack program runs, leaving the pack saved unlocked.
    for (const auto& [from, to] : *moves) {
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (ec) {
            Dialogs->Error(this, "Cannot keep " + from + " as " + to + ": " + ec.message() +
                                     "\r\nThe pack is saved unlocked.");
            return;
        }
    }

    // Boxpress leaves its list.txt in its working folder: the pack's folder.
    const QFileInfo pack(QString::fromStdString(target));
    // The repack program runs with the pack's folder as its working folder, so list.txt is written
    // there.
    const std::string failure = RunBoxpress(tool, pack.absoluteFilePath(), pack.absolutePath());
    // The .bak file and list.txt are recorded in MadeFiles whether or not the run succeeded.
    MadeFiles.insert(std::filesystem::absolute(target + ".bak").lexically_normal().string());
    MadeFiles.insert((std::filesystem::absolute(target).parent_path() / "list.txt").lexically_normal().string());
    // On failure LockedOnDisk stays false, as WritePack left it.
    if (!failure.empty()) {
        Dialogs->Error(this, "Locking " + pack.fileName().toStdString() + " failed.\r\n" + failure +
                                 "\r\nThe map pack is saved unlocked.");
        return;
    }
    // Only a successful run marks the pack locked, so the next save over it asks first.
    Doc.LockedOnDisk = true;
    QString kept;
    for (const auto& [from, to] : *moves) kept += QString(", old %1 kept as %2").arg(FileNameOnly(from), FileNameOnly(to));
    ShowStatus(QString(MsgLocked) + " (" + pack.fileName() + kept + ")");
}

void TMainForm::TestClick() {
    const std::string game = Folder + GameProgramName;
    if (!FileExists(game)) {
        Dialogs->Error(this, std::string("Game executable (") + GameProgramName +
                                 ") not found!\r\nIt should be beside the editor executable.");
        return;
    }
    // Only the selected map is checked; accepted problems are remembered as for saving.
    if (!ConfirmMapCheck({Doc.Selected()}, "Test")) return;
    const int map = Doc.Selected();
    // One test game at a time: a run it has recorded is offered first.
    if (Game && Game->Running()) {
        TakeRecordedRun();
        if (Game->Running() &&
            !Dialogs->AskYesNo(this, "The test game of map " + std::to_string(Game->Map() + 1) +
                                         " is still running.\r\nEnd it and test map " + std::to_string(map + 1) +
                                         " instead?"))
            return;
    }
    // A single TTestGame is created on first use and reused, with one connection to its Ended
    // signal.
    if (!Game) {
        Game = new TTestGame(this);
        connect(Game, &TTestGame::Ended, this, &TMainForm::GameEnded);
    }
    // The test pack lies in a folder of its own that goes when the game ends;
    // FileName stays as it was.
    const TCoder1732 localCoder;
    // The code passed to the game is made by Coder when set, otherwise by a default-constructed
    // coder, from TestMapCheck times 1024 plus the map index.
    const TCoder1732& coder = Coder ? *Coder : localCoder;
    const std::string code = coder.Encode(TestMapCheck * 1024 + map);
    // Cleared before starting, so the timer does not pick up the file of an earlier run.
    RecordFile.clear();
    if (const std::string error = Game->Start(game, Folder, Doc.Pack(), map, code); !error.empty()) {
        Dialogs->Error(this, std::string("Game executable (") + GameProgramName + ") could not be started!\r\n" + error);
        return;
    }
    RecordFile = Game->RecordFile();
    RecordMap = map;
    // The map's cells as tested, so a run is not stored for a map edited since.
    RecordCells = Doc.Pack().Maps[static_cast<size_t>(map)];
    // The timer is created once and polls for the recorded run every 500 ms while the game runs.
    if (!RecordTimer) {
        RecordTimer = new QTimer(this);
        RecordTimer->setInterval(500);
        connect(RecordTimer, &QTimer::timeout, this, &TMainForm::TakeRecordedRun);
    }
    RecordTimer->start();
    ShowStatus(QString("Testing map %1 in the game").arg(map + 1));
}

void TMainForm::GameEnded() {
    // The game renames a finished run into place before it ends: what is there is whole.
    TakeRecordedRun();
    // The timer stops after the last look, and Clean removes the game's files.
    if (RecordTimer) RecordTimer->stop();
    RecordFile.clear();
    if (Game) Game->Clean();
}

// Called by the timer, by GameEnded, before a new test and on closing; it does nothing until the
// record file exists.
void TMainForm::TakeRecordedRun() {
    if (RecordFile.isEmpty() || !QFile::exists(RecordFile)) return;
    // The game renames the finished file into place: what is there is whole.
    RecordTimer->stop();
    const std::string file = RecordFile.toStdString();
    RecordFile.clear();
    TReplay run;
    std::string error;
    const bool read = ReadReplayFile(file, run, error);
    // The record file is deleted whether or not it could be read.
    QFile::remove(QString::fromStdString(file));
    if (!read) {
        Dialogs->Error(this, "The run recorded by the game cannot be read: " + error);
        return;
    }
    const int map = RecordMap;
    const std::string which = "Map " + std::to_string(map + 1);
    // The run is dropped when the map was removed or its cells differ from those tested.
    if (map >= static_cast<int>(Doc.Pack().Maps.size()) || Doc.Pack().Maps[static_cast<size_t>(map)] != RecordCells) {
        ShowStatus(QString::fromStdString(which + " was completed in the game, but it has changed since: the run is not stored"));
        return;
    }
    OfferRecordedRun(map, run.Keys);
}

void TMainForm::OfferRecordedRun(int map, const std::string& recorded) {
    // The run completed from the start the game happened to draw; it is
    // stored only once it completes from every start, lengthened if need be.
    const std::string which = "Map " + std::to_string(map + 1);
    const std::string solver = Folder + SolverProgramName;
    if (!FileExists(solver)) {
        Dialogs->Error(this, which + " was completed in the game, but the run cannot be checked from every start: " +
                                 "the solver (" + SolverProgramName + ") is not beside the editor. It is not stored.");
        return;
    }
    // The solver reads a saved copy of the pack and a replay file holding the recorded keys, both
    // in the temporary folder.
    const auto copy = SaveWorkCopy("run.pw", "the run's check");
    if (!copy) return;
    TReplay script;
    script.Keys = recorded;
    std::string error;
    const QString scriptFile = TestDir->filePath("run-keys.pwr");
    if (!WriteReplayFile(scriptFile.toStdString(), script, error)) {
        Dialogs->Error(this, "The run cannot be checked: " + error);
        return;
    }
    // ProveRun blocks until the solver finishes; the wait cursor shows it, and both work files are
    // removed afterwards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TRunProof proof = ProveRun(QString::fromStdString(solver), *copy, map, scriptFile);
    QApplication::restoreOverrideCursor();
    QFile::remove(scriptFile);
    QFile::remove(*copy);

    // One key per tick, so the tick count is the length of the key string.
    const int played = static_cast<int>(recorded.size());
    std::string question = which + " was completed in the game in " + std::to_string(played) + " ticks (" +
                           TicksAsSeconds(played) + ").\r\n";
    std::string keys = recorded;
    switch (proof.Kind) {
    case TRunProof::TKind::Holds:
        question += "The run completes " + proof.Starts.toStdString() + ".\r\nStore this run as the map's solution?";
        break;
    // The solver gave longer keys; these replace the recorded ones. From 600 played ticks to 650
    // the question reads 50 ticks longer.
    case TRunProof::TKind::Lengthened: {
        keys = proof.Keys.toStdString();
        const int longer = static_cast<int>(keys.size());
        question += "From some starts the door opens later: waiting " +
                    std::to_string(longer - played) + " ticks longer at the door, the run completes " +
                    proof.Starts.toStdString() + ".\r\nStore the lengthened run (" + std::to_string(longer) +
                    " ticks, " + TicksAsSeconds(longer) + ") as the map's solution?";
        break;
    }
    // Fails means the run does not hold even when lengthened, and Failed that the check itself
    // could not run; neither stores anything.
    case TRunProof::TKind::Fails:
        Dialogs->Information(this, question + "The run does not complete from every start (" +
                                       proof.Reason.toStdString() +
                                       "), and waiting longer at the door does not help: it is not stored.");
        return;
    case TRunProof::TKind::Failed:
        Dialogs->Error(this, question + "The run cannot be checked from every start: " + proof.Reason.toStdString());
        return;
    }
    const auto& allNotes = Doc.Pack().Notes;
    // The notes are read with a bounds check, defaulting to empty notes.
    const TMapNotes notes = static_cast<size_t>(map) < allNotes.size() ? allNotes[static_cast<size_t>(map)] : TMapNotes{};
    if (!notes.Solution.empty())
        question += "\r\nThe solution stored now takes " + std::to_string(notes.Par) + " ticks.";
    if (!Dialogs->AskYesNo(this, question)) return;
    // The par stored is the number of keys, in ticks.
    Doc.SetMapSolution(map, keys, static_cast<int>(keys.size()));
    ShowStatus(QString::fromStdString(which + ": the run is stored as its solution"));
}

void TMainForm::CheckMapClick() { CheckMaps({Doc.Selected()}); }

void TMainForm::CheckPackClick() {
    // Every map, in pack order.
    std::vector<int> maps(Doc.Pack().Maps.size());
    for (size_t i = 0; i < maps.size(); i++) maps[i] = static_cast<int>(i);
    CheckMaps(maps);
}

// Saves the pack as it is now into the window's temporary folder, which is created on first use
// and shared by the map check and run proofs. An invalid folder is dropped so the next call tries
// again.
std::optional<QString> TMainForm::SaveWorkCopy(const QString& fileName, const std::string& what) {
    if (!TestDir) TestDir = std::make_unique<QTemporaryDir>();
    if (!TestDir->isValid()) {
        Dialogs->Error(this, "No temporary folder for " + what + ": " + TestDir->errorString().toStdString());
        TestDir.reset();
        return std::nullopt;
    }
    const QString copy = TestDir->filePath(fileName);
    try {
        ::SavePack(Doc.Pack(), copy.toStdString());
    } catch (const std::exception& e) {
        Dialogs->Error(this, e.what());
        return std::nullopt;
    }
    return copy;
}

void TMainForm::CheckMaps(const std::vector<int>& maps) {
    const std::string solver = Folder + SolverProgramName;
    if (!FileExists(solver)) {
        Dialogs->Error(this, std::string("Solver executable (") + SolverProgramName +
                                 ") not found!\r\nIt should be beside the editor executable.");
        return;
    }
    // The solver reads a copy of the pack as it is now, saved beside the test pack.
    const auto copy = SaveWorkCopy("check.pw", "the pack to check");
    if (!copy) return;
    // Each entry carries the map index, its name in UTF-8 and the stored par, or -1 when the map
    // has no solution.
    std::vector<TCheckMap> list;
    for (int map : maps) {
        const TMapNotes& notes = Doc.Pack().Notes[static_cast<size_t>(map)];
        std::string name, author;
        SplitMapItem(Doc.MapItem(map), name, author);
        list.push_back({map, FromLatin1(name), notes.Solution.empty() ? -1 : notes.Par});
    }
    TCheckDialog dialog(this, QString::fromStdString(solver), *copy, list, CheckSeconds);
    // Found solutions are stored as one undo step, however many.
    dialog.OnStore = [this](const std::vector<std::pair<int, TCheckResult>>& found) {
        std::vector<std::pair<int, std::string>> changed;
        for (const auto& [map, r] : found) {
            const std::string keys = r.Solution.toStdString();
            const TMapNotes& notes = Doc.Pack().Notes[static_cast<size_t>(map)];
            if (notes.Solution != keys || notes.Par != static_cast<int>(keys.size())) changed.emplace_back(map, keys);
        }
        if (changed.empty()) return;
        Doc.UndoStack()->beginMacro(changed.size() == 1 ? "Store solution" : "Store solutions");
        for (const auto& [map, keys] : changed) Doc.SetMapSolution(map, keys, static_cast<int>(keys.size()));
        Doc.UndoStack()->endMacro();
    };
    // The lambda captures the dialog by reference, which holds because the dialog lives on the
    // stack until exec returns.
    connect(&dialog, &QDialog::finished, this, [this, &dialog] { ShowStatus(dialog.Summary()); });
    // CheckDialog points at the dialog only while it runs modally.
    CheckDialog = &dialog;
    dialog.exec();
    CheckDialog = nullptr;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A run the test game has recorded is offered before anything goes.
    TakeRecordedRun();
    if (Game && Game->Running() &&
        !Dialogs->AskOkCancel(this, "The test game of map " + std::to_string(Game->Map() + 1) +
                                        " is still running; a run completed in it can be stored only while the "
                                        "editor is open.\r\nEnd the game and quit?")) {
        event->ignore();
        return;
    }
    // Unsaved changes are asked about after the game question; refusing either keeps the window
    // open.
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // The temporary test and check packs live only as long as the window.
    if (Game) Game->Stop();
    if (RecordTimer) RecordTimer->stop();
    TestDir.reset();
    // The geometry is saved only once the close is sure to go through.
    Settings->setValue("WindowGeometry", saveGeometry());
    event->accept();
}
