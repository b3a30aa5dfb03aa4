CREATE TABLE [dbo].[CMSMK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MK001] [varchar](10) NOT NULL,
	[MK002] [char](1) NOT NULL,
	[MK003] [nvarchar](30) NULL,
	CONSTRAINT [PK_CMSMK] PRIMARY KEY CLUSTERED ([MK001], [MK002]) ON [PRIMARY]
) ON [PRIMARY]
GO
