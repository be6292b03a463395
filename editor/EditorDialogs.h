// Everything the editor window asks of the user goes through TEditorDialogs:
// message boxes, file dialogs and the properties dialog. The window owns one;
// tests put in a scripted one so that nothing modal blocks them.
#pragma once

#include <QString>
#include <optional>
#include <string>

class QWidget;

// Message texts are UTF-8. A message of many lines (a line per map) shows
// them in a scrolling list (TMessageListDialog) instead of a message box.
class TEditorDialogs {
public:
    enum class TSaveAnswer { Save, Discard, Cancel };

    virtual ~TEditorDialogs() = default;
    virtual void Error(QWidget* parent, const std::string& text);
    virtual void Information(QWidget* parent, const std::string& text);
    // Warning boxes: Yes/No and OK/Cancel; true for Yes or OK.
    virtual bool AskYesNo(QWidget* parent, const std::string& text);
    virtual bool AskOkCancel(QWidget* parent, const std::string& text);
    // Unsaved changes before New, Open or closing: save, discard or cancel.
    virtual TSaveAnswer AskSaveChanges(QWidget* parent, const std::string& text);
    // File dialogs with the map pack filter; nothing when cancelled. Names are
    // in the platform's file name encoding (UTF-8).
    virtual std::optional<std::string> SaveFileName(QWidget* parent);
    virtual std::optional<std::string> OpenFileName(QWidget* parent);
    // The folder the file dialogs open in (the pack's, or the last one used).
    std::string StartFolder;
    // The Save dialog of Export locked copy.
    virtual std::optional<std::string> ExportFileName(QWidget* parent);
    // An error about a pack that does not open, with a "Recover maps..."
    // button beside Close; true when the user chose to recover.
    virtual bool OfferRecovery(QWidget* parent, const std::string& text);
    // The properties dialog: name and author, and the hint when hint is given
    // (a map). Texts are Latin-1 as the pack stores them; false when cancelled.
    virtual bool EditProperties(QWidget* parent, const std::string& caption, std::string& name, std::string& author,
                                std::string* hint);
};

// Pack texts (names, authors, hints) are Latin-1, as the pack stores them.
inline QString FromLatin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
