#pragma once
// The tests' beat of the main loop: when "VK_FRAME_COUNT" names a file, the number of
// frames done so far stands in it after every frame, so that a test driving the game by
// keys can wait until a key it sent was read, however slowly the machine draws. Built
// into test builds alone.
#ifdef VK_TEST_HOOKS

namespace g {

// One more frame done; the file is opened on the first call.
void CountFrame();

} // namespace g
#endif
