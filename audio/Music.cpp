#include "Music.h"
TMusic::TMusic(const std::string&) {}
TMusic::~TMusic() {}
void TMusic::Play() {}
void TMusic::Stop() {}
void TMusic::SetVolume(float) {}
