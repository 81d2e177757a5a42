// The program korvo: everything lives in korvoapp.
#include "korvoapp.h"

int main(int argc, char** argv)
{
    return korvoRun(argc, argv);
}
