// The game: the SDL backend and the program's entry point.
int main() {
    return 0;
}
