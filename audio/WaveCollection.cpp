#include "WaveCollection.h"
TWaveCollection* WaveCollection = nullptr;
TWaveCollectionItem::~TWaveCollectionItem() {}
void TWaveCollection::Load(const std::string&, const std::string&) {}
void TWaveCollection::Load(TIniFile&, const std::string&) {}
void TWaveCollection::LoadItem(TIniFile&, const std::string&, const std::string&) {}
TWaveCollectionItem* TWaveCollection::Find(const std::string&) const { return nullptr; }
void TWaveCollection::SetMasterVolume(float) {}
void WaveCollectionUnitStart() { WaveCollection = new TWaveCollection; }
void WaveCollectionUnitEnd() { delete WaveCollection; WaveCollection = nullptr; }
