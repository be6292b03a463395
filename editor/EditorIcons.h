// Tool bar icons of the file and edit actions, in the desktop's icon theme
// when it has them, else drawn here in the shapes every editor uses: a floppy
// disk for Save, a folder for Open, bent arrows for Undo and Redo, a tick for
// Check, a dashed frame for the select tool.
#pragma once

#include <QIcon>

enum class TEditorIcon { Save, Open, Undo, Redo, Check, Select };

QIcon EditorIcon(TEditorIcon icon);
// The drawn picture alone (32 x 32), whatever the theme.
QPixmap DrawnEditorIcon(TEditorIcon icon);
