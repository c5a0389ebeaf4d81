      * Writes 63 records of 40 bytes to the file named by its first
      * argument: ORGANIZATION RECORD SEQUENTIAL, fixed-length records.
      * Three of set values, then 60 whose values follow a counter.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. COBOLWRITE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-FILE ASSIGN TO OUT-NAME
               ORGANIZATION IS RECORD SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD OUT-FILE.
       01 OUT-REC.
          05 R-NAME     PIC X(12).
          05 R-BALANCE  PIC S9(7)V99 COMP-3.
          05 R-QTY      PIC 9(5) COMP-3.
          05 R-COUNT    PIC S9(9) COMP-5.
          05 R-SMALL    PIC S9(4) COMP-5.
          05 R-CODE     PIC 9(6).
          05 R-RATE     COMP-2.
       WORKING-STORAGE SECTION.
       01 OUT-NAME      PIC X(200).
       01 I             PIC 9(4) COMP-5.
       01 I-TEXT        PIC 9(4).
       PROCEDURE DIVISION.
           ACCEPT OUT-NAME FROM ARGUMENT-VALUE
           OPEN OUTPUT OUT-FILE
           MOVE "ALPHA" TO R-NAME
           MOVE -1234.56 TO R-BALANCE
           MOVE 42 TO R-QTY
           MOVE 123456789 TO R-COUNT
           MOVE -7 TO R-SMALL
           MOVE 1234 TO R-CODE
           MOVE 0.125 TO R-RATE
           WRITE OUT-REC
           MOVE "BETA GAMMA" TO R-NAME
           MOVE 9876543.21 TO R-BALANCE
           MOVE 99999 TO R-QTY
           MOVE -5 TO R-COUNT
           MOVE 9999 TO R-SMALL
           MOVE 999999 TO R-CODE
           MOVE -2.5 TO R-RATE
           WRITE OUT-REC
           MOVE SPACES TO R-NAME
           MOVE 0 TO R-BALANCE
           MOVE 0 TO R-QTY
           MOVE 0 TO R-COUNT
           MOVE 0 TO R-SMALL
           MOVE 0 TO R-CODE
           MOVE 0 TO R-RATE
           WRITE OUT-REC
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 60
               MOVE I TO I-TEXT
               MOVE SPACES TO R-NAME
               STRING "ITEM " I-TEXT DELIMITED BY SIZE INTO R-NAME
               COMPUTE R-BALANCE = I * 1234.57 - 40000
               COMPUTE R-QTY = I * 1637
               COMPUTE R-COUNT = I * I * 12345 - 9000000
               COMPUTE R-SMALL = 500 - I * 17
               COMPUTE R-CODE = I * 16411
               COMPUTE R-RATE = I / 8 - 3
               WRITE OUT-REC
           END-PERFORM
           CLOSE OUT-FILE
           STOP RUN.
