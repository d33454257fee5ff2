// Defines one global int, initialised to zero, with external linkage.
int placeholder_game_symbol = 0;
