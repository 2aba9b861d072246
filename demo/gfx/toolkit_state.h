// Toolkit state that has a value at load.
#pragma once

// Puts the toolkit's program-wide state back as at load (the random state included).
void RestoreToolkitState();
