// Compiled into every program of the sanitizer build.
//
// With this C library, the thread-local blocks of libraries loaded later (the
// media module's OpenCV, TBB and libav) come from the checked allocator. The
// sanitizer's watch on __tls_get_addr guesses a block's bounds from the 16 bytes
// before it when the block starts 16 bytes into a page: there it reads the
// allocator's own header, and the leak check at exit scans a range near address
// 0 and faults ("Tracer caught signal 11"), now and then, wherever the heap
// happens to put the block. The blocks are found through the heap without it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
