#include "MusicCollection.h"
TMusicCollection* MusicCollection = nullptr;
TMusicCollectionItem::~TMusicCollectionItem() {}
void TMusicCollection::Load(const std::string&, const std::string&) {}
void TMusicCollection::Load(TIniFile&, const std::string&) {}
TMusicCollectionItem* TMusicCollection::Find(const std::string&) const { return nullptr; }
void TMusicCollection::SetMasterVolume(float) {}
void TMusicCollection::ListSongs() const {}
void MusicCollectionUnitStart() { MusicCollection = new TMusicCollection; }
void MusicCollectionUnitEnd() { delete MusicCollection; MusicCollection = nullptr; }
