#include "Wave.h"
TWave::TWave(const std::string&, bool, int) {}
TWave::~TWave() {}
void TWave::Play() {}
void TWave::SetVolume(float) {}
void TWave::SetPan(float) {}
void TWave::SetFrequency(int) {}
