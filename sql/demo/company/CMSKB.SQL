/* 個案參數: the application server served in-process on the program's own connections */
INSERT INTO CMSKB (KB001,KB002,KB003,KB004,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('_AppServer','(in-process)','C','ZT Ap Server IP or ComputerName ','DEMO','ADMIN','{TODAY}',1)
GO
