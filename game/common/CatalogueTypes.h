#pragma once
// The catalogue's enumerations, persisted by member name in the save file and the tables.

#include "engine/core/Enum.h"

namespace game {

RW_ENUM(CharacterType, zeno = 0, mirra = 1, bodan = 2, pelli = 3, orvo = 4, kesh = 5, none = 6, tarn = 7,
        sorel = 8, wynn = 9, gobbo = 10, jocko = 11, hulst = 12, alvera = 13)

RW_ENUM(HelmType, notset = 0, normal = 1, springo = 2, lowrider = 3, frosthelm = 4, wavehelm = 5, classic = 6,
        palmetto = 7, brute = 8, speedhelm = 9, forum = 10, whisker = 11, plume = 12, gliderhelm = 13)

RW_ENUM(HelmAbility, None = 0, Jumper = 1, Lowrider = 2, HighSpeed = 3, Speed = 4, DoubleJump = 5, Glider = 6,
        Teleport = 7, Vanity = 8)

// Two themes for each of the ten themed helmets; the helmet table names them.
RW_ENUM(ThemeIdentifier, none = 0, springoCoil = 1, springoMeadow = 2, lowriderRust = 3, lowriderChrome = 4,
        frosthelmGlacier = 5, frosthelmAurora = 6, wavehelmSurf = 7, wavehelmLagoon = 8, classicCopper = 9,
        classicIvory = 10, palmettoSunset = 11, palmettoJungle = 12, bruteIron = 13, bruteMagma = 14,
        speedhelmComet = 15, speedhelmBolt = 16, whiskerTabby = 17, whiskerShadow = 18, gliderhelmKite = 19,
        gliderhelmFalcon = 20)

} // namespace game
