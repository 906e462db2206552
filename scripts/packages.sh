# The Debian packages Quillmorph needs, in one place. scripts/setup and .ci/run read this file.
# shellcheck shell=bash

# Compiler, build tools and the libraries the Qt-free folders and qmorph use.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config git)
# The desktop editor.
GUI_PACKAGES=(qt6-base-dev qt6-svg-dev libqt6svg6 qt6-declarative-dev qt6-qpa-plugins libgl-dev
              fonts-dejavu-core fonts-ipafont-gothic)
# Tests. The GUI tests run on Qt's offscreen platform; the end-to-end tests run the editor under
# a real X server and window manager and type into it (xvfb, openbox, xdotool, xclip, xprop);
# printing is read back from PDF with poppler-utils.
TEST_PACKAGES=(libgtest-dev libgmock-dev googletest xvfb openbox xdotool xclip x11-utils
               poppler-utils)
# Tests of the installed files: desktop entry, metainfo, man pages, shell completion.
TEST_PACKAGES+=(desktop-file-utils appstream groff-base bash-completion)
# The Debian package (CPack's DEB generator reads the programs' library needs with these).
PACKAGE_PACKAGES=(dpkg-dev file)
# The sanitizer build and the fuzzers.
FUZZ_PACKAGES=(clang libclang-rt-dev)
# Benchmarks and the peers they compare against; never needed by the product.
BENCH_PACKAGES=(libbenchmark-dev libpcre2-dev libonig-dev libicu-dev libboost-regex-dev
                opencc libopencc-dev perl sed hyperfine bc python3 ripgrep grep
                manpages-ja manpages-ja-dev)
