/* Starts two programs in turn, ROUNDS times each, the way a web server
 * starts a CGI program: a fresh process with the CGI environment, standard
 * input closed and standard output to /dev/null. Prints the wall-clock
 * nanoseconds of every start-to-exit, one line per round: "A B". */
#define _GNU_SOURCE
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <fcntl.h>

static long long run_once(const char *program, char **env, posix_spawn_file_actions_t *actions)
{
    struct timespec start, end;
    char *argv[] = { (char *)program, NULL };
    pid_t pid;
    int status;

    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, program, actions, NULL, argv, env) != 0) {
        perror(program);
        exit(1);
    }
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", program);
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    return (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: spawn_loop ROUNDS PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    char *env[] = { "SERVER_NAME=localhost", "SCRIPT_NAME=/cgi-bin/masterserver",
                    "REMOTE_ADDR=127.0.0.1", "QUERY_STRING=action=list&data=x", NULL };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    for (int i = 0; i < rounds; i++) {
        /* Alternate which program goes first, so that neither gains from
         * the other's warm caches. */
        long long a, b;
        if (i % 2 == 0) {
            a = run_once(argv[2], env, &actions);
            b = run_once(argv[3], env, &actions);
        } else {
            b = run_once(argv[3], env, &actions);
            a = run_once(argv[2], env, &actions);
        }
        printf("%lld %lld\n", a, b);
    }
    return 0;
}
