// The eleven scenes of the show, in the order the sequence runs them. Each begins with
// ArenaMark, ends with ArenaRelease, and returns when its last clock position has passed.
#pragma once

void RunScene1();
void RunScene2();
void RunScene3();
void RunScene4();
void RunScene5();
void RunScene6();
void RunScene7();
void RunScene8();
void RunScene9();
void RunScene10();
void RunScene11();
