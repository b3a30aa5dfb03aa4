CREATE TABLE [dbo].[ACTMK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MK001] [varchar](10) NOT NULL,
	[MK002] [char](4) NOT NULL,
	[MK003] [varchar](20) NOT NULL,
	[MK004] [varchar](6) NOT NULL,
	[MK005] [char](2) NOT NULL,
	[MK006] [numeric](20, 6) NULL,
	CONSTRAINT [PK_ACTMK] PRIMARY KEY CLUSTERED ([MK001], [MK002], [MK003], [MK004], [MK005]) ON [PRIMARY]
) ON [PRIMARY]
GO
