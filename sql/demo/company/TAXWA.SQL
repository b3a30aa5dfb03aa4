/* 發票字軌: the output tracks of the current invoice period, both months */
INSERT INTO TAXWA (WA001,WA002,WA003,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('{PERIOD_FIRST}','AB','O','DEMO','ADMIN','{TODAY}',1),
       ('{PERIOD}','AB','O','DEMO','ADMIN','{TODAY}',1),
       ('{PERIOD_FIRST}','AC','O','DEMO','ADMIN','{TODAY}',1),
       ('{PERIOD}','AC','O','DEMO','ADMIN','{TODAY}',1)
GO
