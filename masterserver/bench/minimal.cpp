// The smallest CGI program that gives the same response as the master
// server to 'action=list&data=x': the 51 bytes, written at once.
#include <cstdio>

int main()
{
    static const char response[] = "Pragma: No-Cache\nContent-type: text/plain\n\nList: x\n";
    fwrite(response, 1, sizeof(response) - 1, stdout);
    return 0;
}
