"""controls.ini, the game's master configuration: fonts, sound effects,
music and play lists, the block table, the outro's images and the widget
settings of the selection screens.  Written with CR LF line ends."""

import music
import sounds

FONTS = [
    # name, colour
    ('Gold', 'FFC040'), ('Blue', '40C0FF'), ('Magenta', 'FF40C0'),
    ('BlueishGreen', '40FFC0'), ('Red', 'FF4040'), ('Yellow', 'FFFF40'),
    ('Green', '40FF40'), ('White', 'FFFFFF'),
]

BLOCKS = [
    'balloon1.tga,01', 'balloon2.tga,02', 'boulder.tga,@1',
    'exit0_.tga,!', 'exit2_.tga,!1', 'exit1_.tga,!2',
    'elf.tga[0],*U', 'elf.tga[2],*D', 'elf.tga[3],*L',
    'elf.tga[1],*R', 'barrel.tga,&1', 'diam1_.tga,$1',
    'diam2_.tga,$2', 'diam3_.tga,$3', 'diam4_.tga,$4',
    'tunnel2.tga,<', 'tunnel1.tga,>', 'tunner2.tga,<2',
    'tunner1.tga,>2', 'grass.tga,.1', 'steel.tga,%',
    'wall.tga,#', 'plasma.tga,=', 'xplosion.tga,X',
]

OUTRO = [
    '.elfka2.tga,ElfKidA2', '.elfkb2.tga,ElfKidB2', '.elfkc2.tga,ElfKidC2',
    '.elfkd2.tga,ElfKidD2', '.elfmrs2.tga,ElfMrs2',
    '.elf.tga[2],Elf1', '.elf.tga[3],Elf2', '.elf.tga[0],Elf3', '.elf.tga[1],Elf4',
    '.elfbad1.tga,ElfBad1', '.elfbad2.tga,ElfBad2', '.elfbad4.tga,ElfBad4',
    '.elfboss1.tga,ElfBoss1', '.elfboss4.tga,ElfBoss4',
    'lawn.tga,Grass', 'castle.tga,Wall',
    '.gems16.tga[0],Diam1', '.gems16.tga[1],Diam2', '.gems16.tga[2],Diam3',
    '.gems16.tga[3],Diam4',
]

# The map selection's marks beside the map names (black is transparent).
MAP_MARKS = ['.marklock.tga,Locked', '.markopen.tga,Open', '.marktick.tga,Completed']

# How many copies of an effect may sound at once, and its volume in percent.
WAVE_SETTINGS = {
    'EatSand': (2, 70), 'BoulderDown': (4, 90), 'DiamondDown': (4, 70),
    'DiamondPickup': (2, 80), 'Explosion': (4, 100), 'TunnelStart': (1, 80),
    'TunnelEnd': (1, 80), 'TunnelItem': (2, 70), 'BalloonUp': (3, 70),
    'Pushing': (2, 80), 'ExitOpen': (1, 90),
}

PLAYLISTS = [('List', ['a']), ('InGame', ['b', 'c', 'd', 'e', 'f']),
             ('MapEnd', ['g']), ('GameEnd', ['h'])]

LISTBOX_SHARED = ['Font=0', 'TextAlign=Center', 'TextOffsetY=0', 'RowHeight=40',
                  'Background=101010', 'Cursor1=601000', 'Cursor2=602040',
                  'KeyUp=Up', 'KeyDown=Down', 'KeySelect=Return', 'KeyEscape=Escape']


def _place(x, y, w, h):
    return ['X=%d' % x, 'Y=%d' % y, 'Width=%d' % w, 'Height=%d' % h,
            'AlignX=Left', 'AlignY=Top']


def lines():
    out = ['; Pebblewick master configuration', '']
    # fonts
    out.append('[*Game.Fonts]')
    out += [n for n, _ in FONTS] + ['Anti', '']
    for i, (name, colour) in enumerate(FONTS):
        out += [';%d' % (i + 1), '[%s]' % name, 'Type=TGA', 'File=font.tga',
                'Color=' + colour, 'ColorKey=000000', 'LetterSpace=2',
                'SpaceSpace=12', '']
    out += [';%d' % (len(FONTS) + 1), '[Anti]', 'Type=QVR', 'File=anti.qvr',
            'Color=FFFFFF', 'ColorKey=000000', '']
    # sound effects
    out.append('[*Waves]')
    out += sounds.WAVE_ORDER + ['']
    for name in sounds.WAVE_ORDER:
        fname = sounds.EFFECTS[name][0]
        mx, vol = WAVE_SETTINGS[name]
        out += ['[Waves.%s]' % name, 'File=' + fname, 'Name=' + name,
                'Max=%d' % mx, 'Looped=0', 'Volume=%d' % vol,
                'Frequency=%d' % sounds.RATE, 'Pan=0', '']
    # music: numbered songs, named a..h
    names = sorted(music.SONGS)
    out += ['[Music]', 'NumberOfSongs=%d' % len(names), '']
    for k, name in enumerate(names, 1):
        song = music.SONGS[name]
        out += ['[Music.Song%d]' % k, 'File=song_%s.mod' % name, 'Name=' + name,
                'Title=' + song.title, 'Author=Pebblewick team',
                'OriginalFilename=song_%s.mod' % name, '']
    out.append('[*PlayLists]')
    out += [n for n, _ in PLAYLISTS] + ['']
    for n, songs in PLAYLISTS:
        out += ['[*PlayLists.%s]' % n] + songs + ['']
    # pictures
    out += ['[*Blocks]'] + BLOCKS + ['']
    out += ['[*Outro]'] + OUTRO + ['']
    out += ['[*MapMarks]'] + MAP_MARKS + ['']
    # the selection screens' widgets (the screens carry the same values)
    out += ['[Editbox.NewPlayer]'] + _place(0, 240, 640, 30) + [
        'Font=0', 'TextAlign=Center', 'TextOffsetY=0', 'TextCase=Normal',
        'MaxLength=16', 'Background=000000', 'Transparent=0', 'CursorChar=.',
        'CursorBlinkRate=30', '']
    out += ['[ListBox.SelectPlayer]'] + _place(60, 90, 520, 360) + LISTBOX_SHARED + ['']
    out += ['[ListBox.SelectLevelPack]'] + _place(60, 90, 520, 360) + LISTBOX_SHARED + ['']
    out += ['[ListBox.DeletePlayer]'] + _place(60, 220, 520, 80) + LISTBOX_SHARED + ['']
    out += ['[*ListBox.DeletePlayer.Items]', 'No, just kidding.', 'Yes, blow it away!', '']
    return out


def build(outdir, write):
    text = '\r\n'.join(lines()) + '\r\n'
    return [write(outdir, 'controls.ini', text.encode('ascii'))]
