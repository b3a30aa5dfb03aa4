CREATE TABLE [dbo].[CMSMR] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MR001] [char](1) NOT NULL,
	[MR002] [varchar](6) NOT NULL,
	[MR003] [nvarchar](30) NULL,
	[MR202] [varchar](20) NULL,
	[MR203] [varchar](20) NULL,
	[MR204] [varchar](20) NULL,
	[MR205] [varchar](20) NULL,
	CONSTRAINT [PK_CMSMR] PRIMARY KEY CLUSTERED ([MR001], [MR002]) ON [PRIMARY]
) ON [PRIMARY]
GO
