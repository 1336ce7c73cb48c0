/*
 * Hands over to run(); when that returns, the status is 0.
 */
#include "lib.hpp"

int main()
{
    quorvel_lib::run();
}
