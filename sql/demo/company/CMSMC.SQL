/* 庫別 (of factory 01): a stock warehouse (kind 1), so that a confirmed slip moves the items' totals */
INSERT INTO CMSMC (MC001,MC002,MC003,MC004,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('W01','成品倉','01','1','DEMO','ADMIN','{TODAY}',1)
