# The 8x16 glyph table is generated at build time from Debian's console fonts.
set(ZIRKOVAD_FONT_SOURCE "")
