// The window's file work that keeps an author's files: Save As for a read-only
// pack, the files beside a pack that Lock in place would replace, Export
// locked copy and Recover maps.
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>

#include "MainForm.h"
#include "PackRecovery.h"
#include "PackWriter.h"
#include "SafeFiles.h"
#include "Stream.h"
#include "Toolbox.h"

namespace fs = std::filesystem;

namespace {
// Longest list of losses a message shows; the rest are counted.
constexpr size_t MaxLostLines = 12;

// Absolute and lexically normalized, so two spellings of one path give the same string; symbolic
// links are not resolved.
std::string NormalPath(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }
std::string NameOnly(const std::string& path) { return fs::path(path).filename().string(); }
// Pack bytes (names of entries) are Latin-1; messages are UTF-8.
std::string Utf8Line(const std::string& latin1) {
    // Each Latin-1 byte becomes exactly one character, so every byte converts and nothing is
    // dropped.
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())).toStdString();
}
}  // namespace

// False when the author declines; otherwise whatever SaveTo returns for the name AskSaveName
// gives, with showMessage passed on.
bool TMainForm::OfferSaveAs(const std::string& fileName, bool showMessage) {
    if (!Dialogs->AskYesNo(this, ReadOnlyMessage(fileName) + "\r\nSave the map pack under another name?")) return false;
    return SaveTo(AskSaveName(), showMessage);
}

// Checks the backup "PACK.bak" and the list.txt in the pack's folder. Each one that exists and is
// not in MadeFiles is paired with a free name from FreeFileName to be kept under. Returns an empty
// list without asking when neither qualifies, nullopt when the author cancels, and otherwise the
// pairs (existing path, name to keep it as).
std::optional<std::vector<std::pair<std::string, std::string>>> TMainForm::AskAboutLockFiles(const std::string& pack) {
    std::vector<std::pair<std::string, std::string>> moves;
    const fs::path folder = fs::absolute(pack).parent_path();
    for (const std::string& file : {NormalPath(pack + ".bak"), (folder / "list.txt").lexically_normal().string()}) {
        std::error_code ec;
        // symlink_status counts a link as present even when its target is gone; on an error ec is
        // set and exists reads false, so that file is skipped. Files listed in MadeFiles raise no
        // question.
        if (!fs::exists(fs::symlink_status(file, ec)) || MadeFiles.count(file)) continue;
        moves.emplace_back(file, FreeFileName(file));
    }
    if (moves.empty()) return moves;
    std::string text = "Locking writes these files beside the pack, and they are there already:\r\n";
    for (const auto& [from, to] : moves) text += "    " + NameOnly(from) + "\r\n";
    text += "The old ones will be kept as ";
    // Names are joined as a list: with two, "a" and "b"; with three, "a", "b" and "c".
    for (size_t i = 0; i < moves.size(); ++i)
        text += (i == 0 ? "" : i + 1 == moves.size() ? " and " : ", ") + ("\"" + NameOnly(moves[i].second) + "\"");
    text += ".\r\nContinue?";
    if (!Dialogs->AskOkCancel(this, text)) return std::nullopt;
    return moves;
}

// Checks come before any work: the repack tool beside the editor, the map checks for every map, a
// target that is neither the editable pack nor read-only, and agreement to replace an existing
// file. Then a copy is saved into a temporary folder, Boxpress runs on it there, and the result is
// written to the target.
void TMainForm::ExportLockedClick() {
    const std::string tool = EditorFolder() + RepackProgramName;
    if (!FileExists(tool)) {
        Dialogs->Error(this, std::string(RepackProgramName) + " not found!\r\nIs should be beside the editor executable.");
        return;
    }
    // Indices 0 to MapCount-1, so ConfirmMapCheck looks at every map.
    std::vector<int> all(static_cast<size_t>(Doc.MapCount()));
    for (int i = 0; i < Doc.MapCount(); ++i) all[static_cast<size_t>(i)] = i;
    if (!ConfirmMapCheck(all, "Export")) return;
    const auto chosen = Dialogs->ExportFileName(this);
    if (!chosen) return;
    const std::string& target = *chosen;
    if (SameFile(target, Doc.FileName())) {
        Dialogs->Error(this, NameOnly(target) +
                                 " is the editable pack itself. Export the locked copy under another name, "
                                 "or lock the pack itself with File > Lock in place.");
        return;
    }
    if (IsReadOnlyFile(target)) {
        Dialogs->Error(this, ReadOnlyMessage(target));
        return;
    }
    if (FileExists(target) && !Dialogs->AskYesNo(this, NameOnly(target) + " already exists.\r\nDo you want to replace it?"))
        return;

    // Boxpress works on a copy in a folder of its own, so its backup and
    // list.txt go with that folder.
    QTemporaryDir work;
    if (!work.isValid()) {
        Dialogs->Error(this, "No temporary folder for the locked copy: " + work.errorString().toStdString());
        return;
    }
    // The copy carries the target's file name inside the temporary folder.
    const QString copy = work.filePath(QString::fromStdString(NameOnly(target)));
    std::string failure;
    // An exception from saving, running or reading becomes the failure text and is shown the same
    // way as a failure Boxpress reports.
    try {
        ::SavePack(Doc.Pack(), copy.toStdString());
        // RunBoxpress returns the failure text; only an empty one goes on to read the locked copy.
        failure = RunBoxpress(tool, copy, work.path());
        if (failure.empty()) {
            TMemoryStream locked;
            locked.LoadFromFile(copy.toStdString());
            // The target is touched only here, after the locked copy is complete. QTemporaryDir
            // removes its folder and the copy when work goes out of scope.
            if (!WriteFileAtomically(target, locked.Bytes().data(), locked.Bytes().size()))
                failure = "Cannot write file \"" + target + "\"";
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        Dialogs->Error(this, "Exporting a locked copy to " + NameOnly(target) + " failed.\r\n" + failure);
        return;
    }
    ShowStatus(QString("Exported a locked copy to %1 (%2 maps); the editable pack stays as it is")
                   .arg(QString::fromStdString(NameOnly(target)))
                   .arg(Doc.MapCount()));
}

void TMainForm::RecoverClick() {
    // Asked first because a recovery replaces the open document.
    if (!ConfirmDiscard()) return;
    if (const auto chosen = Dialogs->OpenFileName(this)) RecoverFile(*chosen);
}

// Reads the whole file and lets RecoverPack gather the maps it can, together with the names of
// lost entries. With no map found, the open document is left as it is and false is returned.
// Otherwise the document becomes the recovered pack, unsaved.
bool TMainForm::RecoverFile(const std::string& fileName) {
    TMemoryStream bytes;
    try {
        bytes.LoadFromFile(fileName);
    } catch (const std::exception& e) {
        Dialogs->Error(this, e.what());
        return false;
    }
    TPackRecovery found = RecoverPack(bytes.Bytes().data(), bytes.Bytes().size());
    std::string lost;
    // At most MaxLostLines names are listed. For example, 15 lost entries give 12 lines and then
    // "- and 3 more".
    for (size_t i = 0; i < found.Lost.size() && i < MaxLostLines; ++i) lost += "\r\n- " + Utf8Line(found.Lost[i]);
    if (found.Lost.size() > MaxLostLines)
        lost += "\r\n- and " + std::to_string(found.Lost.size() - MaxLostLines) + " more";
    // MapsFound decides the outcome, not Lost: a file with lost entries still opens when any map
    // survives.
    if (found.MapsFound == 0) {
        Dialogs->Error(this, "No map could be recovered from " + NameOnly(fileName) + "." + lost);
        return false;
    }
    Doc.Reset(std::move(found.Pack));
    Doc.UndoStack()->resetClean();  // a new pack, not saved anywhere yet
    // Cleared so that nothing accepted for the previous pack carries over to the recovered one.
    AcceptedProblems.clear();
    // "1 map" for one, "N maps" otherwise.
    const std::string maps = std::to_string(found.MapsFound) + (found.MapsFound == 1 ? " map" : " maps");
    Dialogs->Information(this, "Recovered " + maps + " from " + NameOnly(fileName) +
                                   " into a new, unsaved map pack; the file itself stays as it is.\r\n" +
                                   (lost.empty() ? "Nothing was found damaged." : "Not recovered:" + lost));
    ShowStatus(QString::fromStdString("Recovered " + maps + " from " + NameOnly(fileName) + " (not saved yet)"));
    return true;
}
