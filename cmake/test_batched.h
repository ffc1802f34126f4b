// What a test call's own target holds once its sources are compiled in a
// room's batches (tavrix_test_batches in cmake/Tavrix.cmake): nothing.
