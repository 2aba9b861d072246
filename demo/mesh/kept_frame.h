// The kept frame: a render whose every input equals the last render's draws exactly what that one
// drew, so the renderer hands back the picture it kept instead of drawing it again. The show
// refreshes faster than its clock moves, so a good share of its mesh frames repeat the pose before.
//
// What a render reads: the pose; the model (its arrays and counts); the patch table, the
// depth-shade table and the sine tables (constant); the eight page references and the pages (filled
// once at start-up and never written again); the renderer's working storage (the projected vertices
// that failed the near test keep their last values; only RenderMesh writes that storage); the back
// buffer as the caller left it; and the quad mapper's edge table, but only through a row whose
// first crossing lands on the empty mark (TexStaleRowsDrawn counts those).
//
// So a frame is kept only from a render of the built-in model (constant data) into a back buffer
// that was all colour 0, that drew no row from stale crossings; and it is handed back only to a
// render with the same pose, model, pages and buffers, into an all-0 back buffer, with the edge
// table as that render left it. Handing it back also puts back the toolkit state that a render
// leaves behind (rotation angles, quad corners, texture origin and extent, Gouraud corners, the
// sort list and its bucket counts), since other drawing may have changed it in between; the
// sort's bucket contents are scratch and are not kept.
#pragma once

// True when the render about to run repeats the kept frame; the frame and the toolkit state are
// then already back in place and the render has nothing left to do.
bool RepeatKeptFrame();

// Around a full render: Begin looks at the inputs before it, End keeps the frame if it may be.
struct KeptFrameCandidate {
    bool eligible;
    unsigned stale_rows_before;
};
KeptFrameCandidate BeginKeptFrame();
void EndKeptFrame(const KeptFrameCandidate& candidate);

// Drops the kept frame: the renderer's storage or pages are new.
void ForgetKeptFrame();
