// TMainForm: the map editor's main window. It shows the pack document
// (TPackDocument) and hands mouse work to the drawing tools; the file work is
// done by the pack reader and writer, and every question to the user goes
// through TEditorDialogs.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "Blocks.h"
#include "DrawTools.h"
#include "EditorDialogs.h"
#include "PackDocument.h"

class QAction;
class QListWidget;
class QPushButton;
class QToolBar;
class TMainForm;

// The 640 x 384 drawing area: one 32 x 32 picture per cell.
class TMapView : public QWidget {
public:
    explicit TMapView(TMainForm* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TMainForm* Form;
};

class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Test seams: the dialogs and the folder where the game and Boxpress lie.
    void SetDialogs(std::unique_ptr<TEditorDialogs> dialogs) { Dialogs = std::move(dialogs); }
    void SetEditorFolder(const std::string& folder);
    const std::string& EditorFolder() const { return Folder; }

    TPackDocument& Document() { return Doc; }
    const TToolState& ToolState() const { return Tools; }
    int DrawMode() const { return Mode; }
    TMapView* PaintBox() const { return View; }
    QListWidget* MapListBox() const { return ListBox; }
    QToolBar* MainToolBar() const { return ToolBar; }
    QAction* BlockAction(int block) const { return BlockActions[static_cast<size_t>(block)]; }
    QAction* ModeAction(int mode) const { return ModeActions[static_cast<size_t>(mode)]; }
    QPushButton* Button(const QString& name) const;
    const QPixmap& BlockPicture(int block) const { return Pictures[static_cast<size_t>(block)]; }

    // Event handlers of the window.
    void ToolButtonMouseDown(int block);
    void SetDrawMode(int mode);
    void UndoClick();
    void ListBoxClick(int row);
    void AddButtonClick();
    void RemoveButtonClick();
    void UpButtonClick();
    void DownButtonClick();
    void ScrollClick(TScrollDirection direction);
    void MapPropertiesClick();
    void PackPropertiesClick();
    void SaveClick();    // save with the success message
    void OpenClick();
    void SaveAsClick();
    void NewClick();
    void LockClick();
    void TestClick();

    // Writes the pack to FileName (asking for a name when untitled); false when
    // the user cancelled or the file could not be written.
    bool SavePack(bool showMessage);

    // Drawing area events, in pixels.
    void PaintBoxMouseDown(int x, int y);
    void PaintBoxMouseMove(int x, int y);
    void PaintBoxMouseUp();
    std::vector<TCell> ToolMarks() const { return Tool->Marks(Tools); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar(QWidget* client);
    void BuildControls(QWidget* client);
    void BuildMenu();
    void LoadPictures();
    // Brings list, caption and drawing area in line with the document.
    void Refresh();
    void UpdateCaption();
    // Asks about unsaved changes; false when the user cancelled.
    bool ConfirmDiscard();
    bool StartProgram(const std::string& program, const QStringList& arguments);

    TPackDocument Doc;
    TToolState Tools;
    int Mode = 0;
    std::unique_ptr<TDrawTool> Tool;
    std::unique_ptr<TEditorDialogs> Dialogs;
    std::string Folder;
    std::array<QPixmap, BlockCount> Pictures;
    bool Syncing = false;

    QToolBar* ToolBar = nullptr;
    std::array<QAction*, BlockCount> BlockActions{};
    std::array<QAction*, 4> ModeActions{};
    TMapView* View = nullptr;
    QListWidget* ListBox = nullptr;
};

// Names of the sibling programs and the temporary test pack.
extern const char* const GameProgramName;     // "Pebblewick"
extern const char* const RepackProgramName;   // "Boxpress"
extern const char* const TestPackName;        // "$Temp$.pw"
