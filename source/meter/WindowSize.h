#pragma once

/** The meter window's size. Everything is drawn on a design canvas of
    1040 x 680 units that is scaled to the window; the window keeps that
    proportion and may be 936 to 1560 pixels wide. */
struct WindowSize
{
    static constexpr int designWidth = 1040;
    static constexpr int designHeight = 680;

    static constexpr int minWidth = 936;
    static constexpr int maxWidth = 1560;
    static constexpr int minHeight = minWidth * designHeight / designWidth;   // 612
    static constexpr int maxHeight = maxWidth * designHeight / designWidth;   // 1020

    /** The width over the height of the canvas. */
    static constexpr double aspectRatio = (double) designWidth / (double) designHeight;

    /** The height of a window of this width: the canvas's proportion, rounded. */
    static int heightForWidth (int width);

    static bool isAllowedWidth (int width);

    /** The nearest width a window may have. */
    static int clampWidth (int width);
};
