// The test program of a room: its test cases come from the object files of
// the room's tavrix_add_test calls, its main() from GoogleTest
// (cmake/Tavrix.cmake).
