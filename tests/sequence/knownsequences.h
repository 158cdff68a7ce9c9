/*
 * Fixed input for the sequence reader tests, kept as constant data that needs no setup. A
 * data-driven test walks the whole table and uses the category as row name, the link as input and
 * the count as the expected number of pattern steps. The link field test picks the second row by
 * index, so the order of the rows matters as well.
 */
#pragma once

// The IMAC 2025 known sequences as the sequence library of the public
// sequence designer publishes them (library version 2026.005): one link per
// class, each with the figures its sequence card shows.

#include <QString>

namespace vantoro::test {

// The pointers refer to string literals, which live as long as the program, so nothing owns or
// frees them.
struct KnownSequence {
    const char *category;
    const char *link;
    // Counts flown figures only; drawing instructions in the sequence text add nothing to it.
    int figures;
};

// The compiler joins the literals of a link into one string, so a character lost or added at a
// split changes the payload.
inline constexpr KnownSequence ImacKnowns2025[] = {
    {"Basic",
     "https://openaero.net/"
     "?s=hEJhc2ljhTIwMjUgS25vd26HcG93ZXJlZIhLbm93bolJTUFDjTJhIDEgMmgyLqcgNGo-"
     "IC00JSBgYy4yrq6uricrYCAoMywwKSB5Mi6nIGQgaXbgYDZzrq4nqyv-ICgxLDApIH4rMmKup6t-"
     "IDJyZGKPSU1BQ5AyMDI1LjEuMpFC",
     10},
    {"Sportsman",
     "https://openaero.net/"
     "?s=hFNwb3J0c21hboUyMDI1IEtub3duh3Bvd2VyZWSIS25vd26JSU1BQ40vZCcxIDUlIDJhLGYgKC0zLDYpIDRoNF4-"
     "IHAoMimuLicgZHEgNCUgMmIupzEupyvgYCAoLTEzLDApIDMlIH4yZ34gKDIsMCkgMyUgaXbgYDZzrq4upyCyeeDgMa4gKC0zLDApIDg"
     "lIGAyNCd6dGA4p49JTUFDkDIwMjUuMS4ykUI",
     10},
    {"Intermediate",
     "https://openaero.net/"
     "?s="
     "hEludGVybWVkaWF0ZYUyMDI1IEtub3duh3Bvd2VyZWSIS25vd26JSU1BQ41kJ2YgNSUgtGEsaWYtICgtMyw2KSAtNGgyLDQtXj4gLSx"
     "pZnmuLqeyICgtMSwwKSAtMiUgMWRxMSAxajE-"
     "IDMlIOAxLDI0cGKuLjM0rqsrIDMlIH5gMSw0OOBnfiAoNSwwKSAzJSDgYDlzrq4naWt6ra3-"
     "IC8tsml5Mo9JTUFDkDIwMjUuMS4ykUI",
     10},
    {"Advanced",
     "https://openaero.net/"
     "?s="
     "hEFkdmFuY2VkhTIwMjUgS25vd26HcG93ZXJlZIhLbm93bolJTUFDjS0zaWZoMzQuPiAxYywyNK6uJyyyLicgNDgsMnLwKCxmKTIgKDE"
     "1LDEyKSAzJSAzZmInNqct_iAoMSwwKSAtM2ozLSAoLTEyLDgpIC0saWZ54LSuLiArbzY0rS1-"
     "IC1pZm0sZiwyNC0gKC0xNCwxNCkgLWA1Zi4sOK5pYjEgKDksMCkg4GA2cydpcnA4LDM0LX6PSU1BQ5AyMDI1LjEuMpFC",
     10},
    {"Unlimited",
     "https://openaero.net/"
     "?s="
     "hFVubGltaXRlZIUyMDI1IEtub3duh3Bvd2VyZWSIS25vd26JSU1BQ42xJSDgLeA1aWbgLDTgYGFvKCwxKeAssuDgICgwLDApIDg7M2l"
     "mZGJgaWYnLSAoNSwzMSkgra0tM2YnLDfgcmO0YCv-"
     "ICgtMSwwKSA0JSDgK28zNDs1ZivgICgtOSwwKSAzJSA2Zm0yNOAtYCBbMCwyNl0gLy3gM2lmLDRpenkuLLLgYP4gWzAsMTddIH7g4OA"
     "3c6csMi6naeIorjM04GAsInwiM2lmri4nKac4JywyPiBbMCyxXSB-"
     "K6c0OC4nLDZpZqdoLicsMjQsMmlmri6nK34gWy0xLDBdIDRqaW8zPiBbLTEsMF0gMTIlIDMsNHp0Zi2PSU1BQ5AyMDI1LjEuMpFC",
     10},
};

} // namespace vantoro::test
