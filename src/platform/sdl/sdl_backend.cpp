// The SDL2 window, keyboard and audio backend.
