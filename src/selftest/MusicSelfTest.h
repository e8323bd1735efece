#pragma once

// The session music player's own check: its playlist, the first track
// played to its end, the next track that follows by itself and the next
// command. Prints its findings; 0 when the player went on as it should.
int musicSelfTest();
