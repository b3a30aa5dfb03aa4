/* 個案參數: the application server served in-process on the program's own connections, and the store of this
   workstation's cashier forms (the demo's cashier bills are of store S001) */
INSERT INTO CMSKB (KB001,KB002,KB003,KB004,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('_AppServer','(in-process)','C','ZT Ap Server IP or ComputerName ','DEMO','ADMIN','{TODAY}',1),
       ('_STORENO','S001','C','門市代號','DEMO','ADMIN','{TODAY}',1)
GO
