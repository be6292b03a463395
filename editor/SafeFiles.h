// File helpers of the editor's saving and locking: they keep an author's files
// from being replaced without a word.
#pragma once

#include <QString>
#include <string>

// The file exists and may not be written: its mode has no write bit at all, or
// the user may not write it. A save refuses such a file instead of replacing
// it (a rename would succeed in a writable folder, even as root).
bool IsReadOnlyFile(const std::string& fileName);
// What a save says about such a file.
std::string ReadOnlyMessage(const std::string& fileName);
// The two names lead to the same existing file.
bool SameFile(const std::string& a, const std::string& b);
// A name beside path that no file has: "list.txt" gives "list (1).txt", then
// "list (2).txt"...; "Main.pw.bak" gives "Main (1).pw.bak".
std::string FreeFileName(const std::string& path);
// Whether a pack file is locked: its first entry is not stored.
bool IsLockedFile(const std::string& fileName);
// Runs Boxpress on pack in folder and checks that the pack came out locked; the
// failure as the user reads it, empty when the pack is locked.
std::string RunBoxpress(const std::string& tool, const QString& pack, const QString& folder);
