#pragma once

#include <array>

/** The weighted energies (mean squares) of the last 300 pieces of 10 ms of
    audio, with running sums over the newest 40 and over all 300: the energies
    of the 400 ms and 3 s windows, without summing every piece again. */
class TenMillisecondEnergies
{
public:
    static constexpr int momentaryPieces = 40;
    static constexpr int shortTermPieces = 300;

    void clear();
    void push (double energy);

    int size() const { return stored; }

    /** The mean of the newest 40 energies; needs size() >= 40. */
    double momentaryMean() const { return momentary.mean(); }

    /** The mean of all 300 energies; needs size() >= 300. */
    double shortTermMean() const { return shortTerm.mean(); }

private:
    /** A running sum over the newest pieces of one window. Silent pieces are
        counted apart, so a silent window reads exactly 0 whatever rounding the
        sum has gathered from louder pieces that have left it. */
    struct WindowSum
    {
        int length;
        double sum = 0.0;
        int audiblePieces = 0;

        void add (double energy);
        void remove (double energy);
        double mean() const;
    };

    int indexBeforeNext (int back) const;
    void sumAgain (WindowSum&) const;

    std::array<double, shortTermPieces> energies {};
    int next = 0;
    int stored = 0;
    WindowSum momentary { momentaryPieces };
    WindowSum shortTerm { shortTermPieces };
};
