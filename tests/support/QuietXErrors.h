#pragma once

/** Without a window manager some window properties name atoms the X server
    does not know; Xlib's default handler would end the process over that. */
void ignoreXErrors();
