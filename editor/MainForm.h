// TMainForm: the map editor's main window. It shows the pack document
// (TPackDocument) in the map view and the map list, hands mouse work to the
// drawing tools and reports in its status bar; the file work is done by the
// pack reader and writer, and every question to the user goes through
// TEditorDialogs.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Blocks.h"
#include "DrawTools.h"
#include "EditorDialogs.h"
#include "MapList.h"
#include "PackDocument.h"
#include "SelectTool.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSettings;
class QTemporaryDir;
class QTimer;
class QToolBar;
// The status text of a cell whose block code the editor does not know.
QString UnknownBlockText(uint8_t cell);

class TMainForm;
class TTestGame;

// The map: one 32 x 32 picture per cell, drawn at the window's zoom.
class TMapView : public QWidget {
public:
    explicit TMapView(TMainForm* form, QWidget* parent);
    // The cell under a point of the view; outside the map when the point is.
    TCell CellAt(QPointF p) const;
    double Scale() const { return Zoom; }
    void SetScale(double scale);
    bool ShowGrid = false;
    bool ShowUnreachable = false;  // the cells the player can never reach are marked

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TMainForm* Form;
    double Zoom = 1.0;
};

class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Test seams: the dialogs, the folder where the game and Boxpress lie, and
    // the settings file (recent packs).
    void SetDialogs(std::unique_ptr<TEditorDialogs> dialogs) { Dialogs = std::move(dialogs); }
    void SetEditorFolder(const std::string& folder);
    const std::string& EditorFolder() const { return Folder; }
    void SetSettingsFile(const QString& fileName);

    TPackDocument& Document() { return Doc; }
    int DrawMode() const { return Mode; }
    int SelectedBlock() const { return Block; }
    TMapView* PaintBox() const { return View; }
    QListWidget* MapListBox() const { return ListBox; }
    QToolBar* MainToolBar() const { return ToolBar; }
    QAction* BlockAction(int block) const { return BlockActions[static_cast<size_t>(block)]; }
    QAction* ModeAction(int mode) const { return ModeActions[static_cast<size_t>(mode)]; }
    QAction* UndoAction() const { return UndoAct; }
    QAction* RedoAction() const { return RedoAct; }
    QAction* GridAction() const { return GridAct; }
    QAction* UnreachableAction() const { return UnreachableAct; }
    // The Edit menu; its map operations come last, and further map actions
    // (checks and the like) are appended there.
    QMenu* EditMenu() const { return EditMenuPtr; }
    QPushButton* Button(const QString& name) const;
    // The picture of a cell; a cell whose code no block has gets the "?" marker.
    const QPixmap& BlockPicture(int block) const {
        return block >= 0 && block < BlockCount ? Pictures[static_cast<size_t>(block)] : UnknownPicture;
    }
    QString StatusMessage() const;
    QString CellStatus() const;
    QString MapStatus() const;
    QString PackCaption() const;
    // The folder of the temporary test pack; empty when no test game runs
    // (or has just ended and left a run to take).
    QString TestFolder() const;
    // The test game (tests watch it).
    TTestGame* TestGame() const { return Game; }
    // The solver's time per map, and the check running now (tests watch it).
    int CheckSeconds = 60;
    class TCheckDialog* CheckDialog = nullptr;
    // Map > Generate map: runs the map generator and inserts its map after the
    // selected one (GenerateDialog.cpp); the dialog open now (tests watch it).
    void GenerateMapClick();
    class TGenerateDialog* GenerateDialog = nullptr;

    // Event handlers of the window.
    void ToolButtonMouseDown(int block);
    void SetDrawMode(int mode);
    void UndoClick();
    void RedoClick();
    void ListBoxClick(int row);
    void AddButtonClick();
    void RemoveButtonClick();
    void UpButtonClick();
    void DownButtonClick();
    void ScrollClick(TScrollDirection direction);
    void MapPropertiesClick();
    void PackPropertiesClick();
    void SaveClick();
    void OpenClick();
    void SaveAsClick();
    void NewClick();
    // Lock in place: saves the pack and locks that file; files beside it that
    // locking writes (list.txt, PACK.pw.bak) and that the editor did not make
    // in this run are asked about and kept under free names.
    void LockClick();
    // Export locked copy: a locked copy of the pack under a new name, made in
    // a temporary folder; the editable pack and its folder stay as they are.
    void ExportLockedClick();
    // Recover maps: asks for a file and reads what can be read of it.
    void RecoverClick();
    // Opens the maps that can still be read from fileName as a new, unsaved
    // pack and says what was lost; false when no map was found.
    bool RecoverFile(const std::string& fileName);
    void TestClick();
    // Looks for the run the game recorded for the last Test map: when it is
    // there, offers to store it as the map's solution (once). Called by a
    // timer while the game may still be playing.
    void TakeRecordedRun();
    // Checks a run of map (recorded in the game) from every start and offers
    // it, lengthened where the door needs it, as the map's solution.
    void OfferRecordedRun(int map, const std::string& keys);
    void CheckMapClick();
    void CheckPackClick();
    // Runs the solver on maps of a saved copy of the pack (Check map, Check pack).
    void CheckMaps(const std::vector<int>& maps);
    // Opens a pack file; a refused or failed open changes nothing. False then.
    bool OpenFile(const std::string& fileName);

    // Writes the pack to its file (asking for a name when untitled); false when
    // the user cancelled or the file could not be written.
    bool SavePack(bool showMessage);

    // Map view events: a cell (possibly outside the map) and the buttons.
    void ViewPress(TCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ViewMove(TCell cell);
    void ViewRelease(Qt::MouseButton button);
    void ViewHover(TCell cell);
    std::vector<TCell> ToolMarks() const { return Tool->Marks(); }

    // Zoom: steps in and out, or fitting the window (the start).
    void ZoomIn();
    void ZoomOut();
    void ZoomToFit();
    bool FitsWindow() const { return Fit; }
    // One zoom step in (steps > 0) or out, keeping the map point under at
    // (a point of the view) where it is on the screen.
    void ZoomAt(int steps, QPointF at);

    // ---- selection, clipboard, new maps and map navigation (MainFormTools.cpp)
    static constexpr int SelectMode = 4;  // the draw mode of the select tool
    static constexpr double MinZoom = 0.5, MaxZoom = 4.0;
    TSelection& Selection() { return Sel; }
    bool StampFloating() const { return Sel.Stamp().has_value(); }
    void CopyClick();
    void CutClick();
    void PasteClick();
    void DeleteClick();
    void SelectAllClick();
    // Flips or turns the floating stamp, else the selected cells (one undo step).
    void TurnClick(TStampTurn turn);
    // Escape: drops the floating stamp, else the selection.
    void CancelClick();
    void AddBlankMapClick();
    void DuplicateMapClick();
    void PreviousMapClick();
    void NextMapClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildSidePanel();
    void BuildMenu();
    void BuildStatusBar();
    void LoadPictures();
    void RefreshList();
    void RefreshMapStatus();
    void UpdateCaption();
    void ShowStatus(const QString& text);
    void ApplyZoom(double scale);
    // Asks about unsaved changes; false when the user cancelled.
    bool ConfirmDiscard();
    // Warns about maps that cannot be played yet; false when the user cancelled.
    bool ConfirmMapCheck(const std::vector<int>& maps, const char* action);
    // The file name for a new name (asking about overwriting), and the one a
    // save writes to (the pack's own, or a new one for an untitled pack);
    // nothing when the user cancelled.
    std::optional<std::string> AskSaveName();
    std::optional<std::string> SaveTarget();
    bool SaveTo(const std::optional<std::string>& target, bool showMessage);
    bool WritePack(const std::string& fileName, bool lockAfter);
    // A read-only pack is not replaced: Save As is offered instead.
    bool OfferSaveAs(const std::string& fileName, bool showMessage);
    // Asks about files beside the pack that locking it would replace and that
    // the editor did not make in this run; the names to move them to (empty
    // when there are none), nothing when the user cancelled.
    std::optional<std::vector<std::pair<std::string, std::string>>> AskAboutLockFiles(const std::string& pack);
    void GameEnded();
    // Saves the pack as it is now under fileName in the temporary folder (for
    // the solver); nothing, with the error shown, when that fails.
    std::optional<QString> SaveWorkCopy(const QString& fileName, const std::string& what);
    void AddRecent(const std::string& fileName);
    void RebuildRecentMenu();
    // (MainFormTools.cpp)
    void BuildSelectionActions(QMenu* edit);
    void EndStamp();
    void RefreshCellStatus();
    void RefreshThumbnail(int map);
    // Settings kept between runs: zoom, grid, window geometry, last folder.
    void LoadSettings();
    void SaveViewSettings();
    // The folder the file dialogs start in: the pack's, else the last one used.
    std::string DialogFolder() const;
    void RememberFolder(const std::string& fileName);

    TPackDocument Doc;
    int Mode = 0;
    int Block = 0;
    Qt::MouseButton DragButton = Qt::NoButton;
    std::unique_ptr<TDrawTool> Tool;
    std::unique_ptr<TEditorDialogs> Dialogs;
    std::unique_ptr<QSettings> Settings;
    std::unique_ptr<QTemporaryDir> TestDir;  // the pack copy of the checks
    TTestGame* Game = nullptr;
    std::set<std::string> MadeFiles;  // files beside packs that Lock wrote in this run
    // The run file the game writes when the tested map is completed, the map
    // and its cells as they were tested; watched by RecordTimer.
    QString RecordFile;
    int RecordMap = -1;
    TMapCells RecordCells;
    QTimer* RecordTimer = nullptr;
    std::string Folder;
    std::array<QPixmap, BlockCount> Pictures;
    QPixmap UnknownPicture;
    bool Syncing = false;
    bool Fit = true;
    std::string AcceptedProblems;  // the map check warning the user last let pass

    QToolBar* ToolBar = nullptr;
    std::array<QAction*, BlockCount> BlockActions{};
    std::array<QAction*, 5> ModeActions{};
    QAction* UndoAct = nullptr;
    QAction* RedoAct = nullptr;
    QAction* GridAct = nullptr;
    QAction* UnreachableAct = nullptr;
    QMenu* EditMenuPtr = nullptr;
    QMenu* RecentMenu = nullptr;
    QScrollArea* Scroller = nullptr;
    TMapView* View = nullptr;
    TMapListBox* ListBox = nullptr;
    TSelection Sel;
    TCell HoverCell;
    std::array<QColor, BlockCount> BlockColours{};
    QLabel* PackLabel = nullptr;
    QLabel* CellLabel = nullptr;
    QLabel* MapLabel = nullptr;
    QLabel* ZoomLabel = nullptr;
    QLabel* MessageLabel = nullptr;
};

// Names of the sibling programs and the temporary test pack.
extern const char* const GameProgramName;     // "Pebblewick"
extern const char* const SolverProgramName;   // "mapcheck"
extern const char* const RepackProgramName;   // "Boxpress"
extern const char* const MapgenProgramName;   // "mapgen"
extern const char* const TestPackName;        // "$Temp$.pw"

// The pack file named on the command line (args as main() got them, the
// program first): the first argument that is neither a switch nor a switch's
// value; empty when there is none.
std::string PackFileArgument(const std::vector<std::string>& args);
