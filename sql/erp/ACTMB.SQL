CREATE TABLE [dbo].[ACTMB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MB001] [varchar](20) NOT NULL,
	[MB002] [char](4) NOT NULL,
	[MB003] [char](2) NOT NULL,
	[MB004] [numeric](20, 6) NULL,
	[MB005] [numeric](20, 6) NULL,
	[MB006] [int] NULL,
	[MB007] [int] NULL,
	[MB008] [varchar](4) NOT NULL,
	[MB009] [numeric](20, 6) NULL,
	[MB010] [numeric](20, 6) NULL,
	CONSTRAINT [PK_ACTMB] PRIMARY KEY CLUSTERED ([MB001], [MB002], [MB003], [MB008]) ON [PRIMARY]
) ON [PRIMARY]
GO
