// A program with nothing but a version record of its own.
int main() {
    return 0;
}
