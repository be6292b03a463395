#include "Playlist.h"
TPlayLists* PlayLists = nullptr;
std::string TPlayList::CurrentSong() const { return ""; }
void TPlayList::SetCurrent(int) {}
void TPlayList::Next() {}
void TPlayList::Previous() {}
void TPlayLists::Load(const std::string&, const std::string&) {}
void TPlayLists::Load(TIniFile&, const std::string&) {}
TPlayList* TPlayLists::Find(const std::string&) const { return nullptr; }
void PlaylistUnitStart() { PlayLists = new TPlayLists; }
void PlaylistUnitEnd() { delete PlayLists; PlayLists = nullptr; }
