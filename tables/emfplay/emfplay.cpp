// korvo-emfplay: plays an enhanced metafile into SVG text, alone in its own process.
//
//   korvo-emfplay WIDTH HEIGHT < metafile > svg
//
// The converter reads untrusted bytes and is known to read past its input for some damaged
// records; the program runs it here, under limits of time and memory that the caller sets, so
// whatever the bytes do ends with this process. Exit code 0 with the SVG on standard output, 1 when
// the bytes do not play, 2 for wrong arguments or input beyond 32 MiB.
#include <emf2svg.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const double width = std::atof(argv[1]);
    const double height = std::atof(argv[2]);
    if (!(width >= 1 && width <= 16384 && height >= 1 && height <= 16384))
        return 2;
    const size_t limit = 33554432;
    std::vector<char> input;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) {
        if (input.size() + n > limit)
            return 2;
        input.insert(input.end(), chunk, chunk + n);
    }
    if (input.empty())
        return 1;
    char ns[] = "";
    generatorOptions options{};
    options.nameSpace = ns;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(input.data(), input.size(), &out, &outLength, &options);
    if (!ok || !out || outLength == 0)
        return 1;
    const size_t written = std::fwrite(out, 1, outLength, stdout);
    std::free(out);
    return written == outLength && std::fflush(stdout) == 0 ? 0 : 1;
}
